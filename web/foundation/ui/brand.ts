import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';

export const PRODUCT_NAME = SHELL_CONSTANTS.productName;
export const PRODUCT_SUBTITLE = 'All-in-one Business Management Platform';
export const PRODUCT_TAGLINE = 'Bill. Stock. Grow.';
export const COMPANY_NAME = SHELL_CONSTANTS.makerName;
export const COMPANY_TAGLINE = 'Software for every counter';
export const COMPANY_LINE = `${COMPANY_NAME} — ${COMPANY_TAGLINE}`;
export const BILLING_BY_DRAVELLE = `Billing by ${COMPANY_NAME}`;

export const KALVENDRIX_LOGO_PATH = '/brand/kalvendrix-logo.png';
export const KALVENDRIX_MARK_PATH = '/brand/kalvendrix-mark.png';
export const KALVENDRIX_MARK_LIGHT_PATH = '/brand/kalvendrix-mark-light.png';
export const KALVENDRIX_MARK_DARK_PATH = '/brand/kalvendrix-mark-dark.png';
export const DRAVELLE_LOGO_PATH = '/brand/dravelle-logo.png';
export const DRAVELLE_MARK_PATH = '/brand/dravelle-mark.png';
export const DRAVELLE_MARK_LIGHT_PATH = '/brand/dravelle-mark-light.png';
export const DRAVELLE_MARK_DARK_PATH = '/brand/dravelle-mark-dark.png';

export const WINDOWS_SETUP_DOWNLOAD_NAME = 'Kalvendrix-Setup.exe';
export const WINDOWS_SETUP_PATH = 'kalvendrix-setup.exe';
export const PRINT_BRIDGE_DOWNLOAD_NAME = 'Dravelle-Print-Bridge.vbs';
export const PRINT_BRIDGE_DOWNLOAD_PATH = 'dravelle-print-bridge.vbs';
