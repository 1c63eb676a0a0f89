' Dravelle Print Bridge launcher. Runs without a console window: double-click it on the
' counter PC. It starts the bridge program in the background so the browser can print.
Option Explicit

Const TITLE = "Dravelle Print Bridge"
Const HEALTH_URL = "http://127.0.0.1:9101/health"
Const WEB_ADDRESS = "https://kalvendrix.example"
Const DOWNLOAD_BASE = "https://api.kalvendrix.example/downloads/"
Const BRIDGE_FILE = "print-bridge.exe"
' The SHA-256 digest of the bridge program published under DOWNLOAD_BASE. A download whose
' digest differs is never run; while this is empty no download is run at all.
Const BRIDGE_SHA256 = ""

Dim shell, fso
Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")

Function BridgeAnswers()
  On Error Resume Next
  Dim http
  Set http = CreateObject("MSXML2.ServerXMLHTTP.6.0")
  http.setTimeouts 2000, 2000, 2000, 2000
  http.open "GET", HEALTH_URL, False
  http.send
  BridgeAnswers = (Err.Number = 0 And http.status = 200)
  On Error GoTo 0
End Function

Function RuntimeInstalled()
  On Error Resume Next
  Dim installed
  installed = shell.RegRead("HKLM\SOFTWARE\Microsoft\VisualStudio\14.0\VC\Runtimes\x64\Installed")
  If Err.Number <> 0 Then
    Err.Clear
    installed = shell.RegRead("HKLM\SOFTWARE\WOW6432Node\Microsoft\VisualStudio\14.0\VC\Runtimes\x64\Installed")
  End If
  RuntimeInstalled = (Err.Number = 0 And installed = 1)
  On Error GoTo 0
End Function

Function FileSha256(path)
  Dim stream, sha, hash, node
  Set stream = CreateObject("ADODB.Stream")
  stream.Type = 1
  stream.Open
  stream.LoadFromFile path
  Set sha = CreateObject("System.Security.Cryptography.SHA256Managed")
  hash = sha.ComputeHash_2(stream.Read)
  stream.Close
  Set node = CreateObject("MSXML2.DOMDocument.6.0").createElement("hash")
  node.DataType = "bin.hex"
  node.NodeTypedValue = hash
  FileSha256 = LCase(node.Text)
End Function

Function DownloadBridge(target)
  DownloadBridge = False
  If BRIDGE_SHA256 = "" Then Exit Function
  On Error Resume Next
  Dim http, stream, partial
  partial = target & ".part"
  Set http = CreateObject("MSXML2.ServerXMLHTTP.6.0")
  http.open "GET", DOWNLOAD_BASE & BRIDGE_FILE, False
  http.send
  If Err.Number <> 0 Or http.status <> 200 Then Exit Function
  Set stream = CreateObject("ADODB.Stream")
  stream.Type = 1
  stream.Open
  stream.Write http.responseBody
  stream.SaveToFile partial, 2
  stream.Close
  If Err.Number <> 0 Then Exit Function
  On Error GoTo 0
  If FileSha256(partial) <> LCase(BRIDGE_SHA256) Then
    fso.DeleteFile partial, True
    Exit Function
  End If
  If fso.FileExists(target) Then fso.DeleteFile target, True
  fso.MoveFile partial, target
  DownloadBridge = True
End Function

If BridgeAnswers() Then
  MsgBox "Print Bridge is already running on this PC." & vbCrLf & vbCrLf & _
    "Keep it open while you print from " & WEB_ADDRESS & ".", vbInformation, TITLE
  WScript.Quit 0
End If

If Not RuntimeInstalled() Then
  MsgBox "The Microsoft Visual C++ Redistributable (x64) is required for Print Bridge. " & _
    "Download it from https://aka.ms/vs/17/release/vc_redist.x64.exe" & vbCrLf & vbCrLf & _
    "Or install the Kalvendrix Windows app for built-in printing.", vbExclamation, TITLE
  WScript.Quit 1
End If

Dim folder, shipped, bridge
folder = shell.ExpandEnvironmentStrings("%LOCALAPPDATA%") & "\Dravelle"
If Not fso.FolderExists(folder) Then fso.CreateFolder folder
shipped = fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), BRIDGE_FILE)
bridge = fso.BuildPath(folder, BRIDGE_FILE)
If fso.FileExists(shipped) Then
  bridge = shipped
ElseIf Not DownloadBridge(bridge) Then
  MsgBox "Could not download Print Bridge. Check your internet connection.", vbCritical, TITLE
  WScript.Quit 1
End If

' Hidden window, no waiting: the bridge keeps running after this launcher ends.
shell.CurrentDirectory = folder
shell.Run """" & bridge & """", 0, False

MsgBox "Print Bridge is running in the background." & vbCrLf & vbCrLf & _
  "Open " & WEB_ADDRESS & " " & ChrW(8594) & " Invoice settings " & ChrW(8594) & " Direct printers " & ChrW(8594) & " Connect.", _
  vbInformation, TITLE
WScript.Quit 0
