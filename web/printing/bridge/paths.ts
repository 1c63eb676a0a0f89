/** Where the setup page and the downloads live on the cloud origin. */
export const PRINT_BRIDGE_SETUP_PATH = '/print-bridge';
export const PRINT_BRIDGE_DOWNLOAD_PATH = '/downloads/dravelle-print-bridge.vbs';
export const PRINT_BRIDGE_DOWNLOAD_NAME = 'Dravelle-Print-Bridge.vbs';
export const WINDOWS_SETUP_PATH = '/downloads/kalvendrix-setup.exe';
export const WINDOWS_SETUP_DOWNLOAD_NAME = 'Kalvendrix-Setup.exe';
