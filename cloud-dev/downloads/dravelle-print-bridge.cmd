@echo off
rem Older wrapper of the Print Bridge launcher: runs the launcher beside it, else a verified
rem copy in the Dravelle folder of this user, fetched from the cloud when missing.
setlocal EnableExtensions
set "HERE=%~dp0"
if exist "%HERE%dravelle-print-bridge.vbs" (
  wscript.exe //nologo "%HERE%dravelle-print-bridge.vbs"
  exit /b %errorlevel%
)

rem SHA-256 of dravelle-print-bridge.vbs as published under /downloads/.
set "VBS_SHA256=b0fe97a30a4d6e91a7e79cf3be2f60e53f9c44def0545fe699be529f650f875f"
set "DIR=%LOCALAPPDATA%\Dravelle"
set "VBS=%DIR%\dravelle-print-bridge.vbs"
if not exist "%DIR%" mkdir "%DIR%"
call :verify "%VBS%" && goto :run
curl.exe -fsSL -o "%VBS%.part" "https://api.kalvendrix.example/downloads/dravelle-print-bridge.vbs" || goto :failed
call :verify "%VBS%.part" || goto :failed
move /y "%VBS%.part" "%VBS%" >nul || goto :failed

:run
wscript.exe //nologo "%VBS%"
exit /b %errorlevel%

:verify
if not exist "%~1" exit /b 1
set "GOT="
for /f "skip=1 delims=" %%H in ('certutil -hashfile "%~1" SHA256') do if not defined GOT set "GOT=%%H"
set "GOT=%GOT: =%"
if /i "%GOT%"=="%VBS_SHA256%" exit /b 0
exit /b 1

:failed
if exist "%VBS%.part" del /q "%VBS%.part"
echo Print Bridge did not start.
echo Download the launcher from https://kalvendrix.example/print-bridge and run it.
pause
exit /b 1
