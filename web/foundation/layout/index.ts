export type { NavEntry, NavGroups } from './navTypes';
export { buildNavGroups, CASHIER_HOME_PATH, isNavKeyOn, type NavInput } from './buildNavGroups';
export { useNavGroups } from './useNavGroups';
export { activeNavHref, isNavHrefActive } from './navActive';
export {
  INACTIVE_CASHIER_MODE,
  LayoutExtensionsProvider,
  NO_RETAIL_UNLOCK,
  useDefaultStaffScanTool,
  useLayoutExtensions,
  withDefaultExtensions,
  type CashierModeView,
  type LayoutExtensions,
  type RetailUnlockView,
  type SidebarBranding,
  type StaffScanTool,
} from './layoutExtensions';
export { BOOKS_BADGE_FRESH_MS, useDefaultBooksFixQueueCount } from './useBooksFixQueueCount';
export { editorSnapshot, opsEditorSnapshot } from './editorSnapshot';
export {
  DEFAULT_UNSAVED_MESSAGE,
  HELD_DEPARTURE_TIMEOUT_MS,
  HELD_UNSAVED_MESSAGE,
  nativeClientNavigate,
  OpsUnsavedProvider,
  UnsavedChangesProvider,
  useGuardedNavigate,
  useGuardedRun,
  useOpsGuardedNavigate,
  useOpsUnsavedChanges,
  useRegisterUnsavedForm,
  useUnsavedChanges,
  type HeldDeparture,
  type UnsavedChangesApi,
  type UnsavedForm,
} from './unsavedChanges';
export { UnsavedChangesBar } from './UnsavedChangesBar';
export {
  formatUnreadCount,
  notificationHref,
  readNotificationList,
  readUnreadCount,
  type AppNotification,
} from './appNotification';
export { presentationForNotificationType, type NotificationKind, type NotificationPresentation } from './notificationPresentation';
export {
  NOTIFICATION_LIST_POLL_MS,
  NOTIFICATIONS_FRESH_MS,
  NOTIFICATIONS_PATH,
  UNREAD_COUNT_PATH,
  UNREAD_COUNT_POLL_MS,
  useNotificationList,
  useUnreadNotificationCount,
} from './notificationQueries';
export {
  DELIVERED_NOTIFICATIONS_LIMIT,
  DELIVERED_NOTIFICATIONS_PREFIX,
  readDeliveredNotificationIds,
} from './deliveredNotifications';
export { takeNotificationsToAnnounce } from './notificationAnnouncer';
export { showDesktopNotification, SHELL_NOTIFICATION, type DesktopNotice } from './desktopNotification';
export { MAX_NOTIFICATION_TOASTS, NOTIFICATION_TOAST_MS, NotificationCenter } from './NotificationCenter';
export { EXIT_PIN_PATH, EXIT_PIN_TEXTS, exitPinProblem, sanitizePinInput, type ExitPinMode } from './exitPin';
export { ExitPinDialog, type ExitPinDialogProps } from './ExitPinDialog';
export { CashierModeBanner, CashierModeSwitch, FULL_SHOP_PATH, useCashierRouteGuard } from './CashierControls';
export { useCommandPaletteStore, type CommandPaletteState } from './commandPaletteStore';
export { asksForDevMode, paletteSections, type PaletteItem, type PaletteSection } from './paletteEntries';
export { CommandPalette, PALETTE_SEARCH_DELAY_MS } from './CommandPalette';
export { bottomBarLayout, SHORT_LABELS, type BottomBarLayout } from './bottomBarLayout';
export { BOOKS_RETURN_PATH_KEY, readBooksReturnPath } from './booksReturnPath';
export { SIDEBAR_COLLAPSED_KEY } from './sidebarState';
export { offlineExpiryText, OfflineAccessBanner } from './OfflineAccessBanner';
export { Sidebar } from './Sidebar';
export { TopBar } from './TopBar';
export { BottomBar } from './BottomBar';
export { AppLayoutClient, SCROLL_LOCK_CLASS, type AppLayoutClientProps } from './AppLayoutClient';
