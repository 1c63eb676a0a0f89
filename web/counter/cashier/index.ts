export {
  CASHIER_HOME_ICON,
  canUseOwnerCashierMode,
  cashierHomePath,
  cashierNavItems,
  emptyCashierAccess,
  isCashierExperience,
  isCashierRouteAllowed,
  resolveCashierAccess,
  resolveCashierResumePath,
  type CashierAccess,
  type CashierNavItem,
} from './cashierAccess';
export {
  CASHIER_PREVIEW_KEY,
  readCashierLastPath,
  readCashierPreviewEnabled,
  subscribeCashierPreview,
  writeCashierLastPath,
  writeCashierPreviewEnabled,
} from './cashierStorage';
export { useCashierMode, useCashierModeView, type CashierModeState } from './useCashierMode';
export { resolveShopStaffUi, useShopStaffUi, type ShopStaffUi } from './useShopStaffUi';
export {
  useCanAccessRetailInvoices,
  useCanSeeRetailInvoicesNav,
  useDevMode,
  useDevModeDialogStore,
  useRetailDevModeOffered,
  useRetailUnlockView,
  type DevModeState,
} from './devMode';
export { DEV_MODE_TEXTS, checkUnlockCode, sanitizeUnlockCode } from './unlockCode';
export { DevModeDialog } from './DevModeDialog';
export { COUNTER_LAYOUT_EXTENSIONS } from './cashierExtensions';
export { installCashierRedirectRules } from './cashierRedirectRules';
export { CashierHomePage } from './CashierHomePage';
export { ShopRootRedirect } from './ShopRootRedirect';
