// Generated from config/shell-constants.json by scripts/gen-shell-constants.mjs. Do not edit.
export const SHELL_CONSTANTS = {
  "productName": "Kalvendrix",
  "makerName": "Dravelle",
  "version": "1.0.2",
  "identifier": "com.tessaron.shop",
  "pageScheme": "kalvendrix",
  "pageHost": "app.localhost",
  "assetHost": "asset.localhost",
  "bridgeGlobalNames": [
    "__KALVENDRIX__",
    "__KALVENDRIX_INTERNALS__"
  ],
  "messageHandlerName": "kalvendrix",
  "userAgentToken": "KalvendrixNative/Windows",
  "userAgent": "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 KalvendrixNative/Windows",
  "mainWindowLabel": "main",
  "startPage": "login/index.html",
  "flushShopSnapshotsFunction": "__kxFlushShopSnapshots"
} as const;
