export {
  printBridgeUrl,
  isPrintBridgeAvailable,
  listBridgePrinters,
  bridgePrintRaw,
  bridgeFailureText,
  registerStandardPrintBridge,
  resetPrintBridgeCache,
  DEFAULT_PRINT_BRIDGE_URL,
  PRINT_BRIDGE_POSITIVE_CACHE_MS,
  PRINT_BRIDGE_NEGATIVE_CACHE_MS,
  type BridgePrinter,
} from './printBridgeClient';
export { PRINT_BRIDGE_SETUP_PATH, PRINT_BRIDGE_DOWNLOAD_PATH, PRINT_BRIDGE_DOWNLOAD_NAME, WINDOWS_SETUP_PATH, WINDOWS_SETUP_DOWNLOAD_NAME } from './paths';
export { PrintSetupPanel, type PrintSetupPanelProps, type PrintSetupVariant } from './PrintSetupPanel';
export { PrintBridgeStatusCard } from './PrintBridgeStatusCard';
export { PrintBridgeSetupPage } from './PrintBridgeSetupPage';
