export { compareAppVersions, parseAppVersion, type AppVersionParts } from './appVersion';
export {
  APP_VERSION_PATH,
  fetchAppVersionManifest,
  readAppVersionManifest,
  type AppVersionManifest,
  type AppVersionRecord,
} from './appVersionManifest';
export { computeUpdateState, UNKNOWN_APP_VERSION, type UpdateState } from './updateState';
export { isBillingPath, isSignInPath } from './updatePaths';
export { UPDATE_DISMISSED_STORAGE_KEY } from './updateDismissal';
export { UPDATE_TEXTS } from './updateTexts';
export { APP_VERSION_COMMAND, getDesktopCurrentVersion } from './getDesktopCurrentVersion';
export { INSTALLER_DOWNLOAD_PATH, installerDownloadUrl, openDesktopInstallerDownload } from './installerDownload';
export {
  runDesktopUpdate,
  UPDATE_TIMEOUT_MS,
  UPDATER_COMMANDS,
  type DesktopUpdateOutcome,
  type DesktopUpdateResult,
} from './runDesktopUpdate';
export { applyCheckResult, UPDATE_CHECK_INTERVAL_MS, useUpdateGate, type UpdateGateApi, type UpdateGateState } from './useUpdateGate';
export { UpdateGate } from './UpdateGate';
export { UpdateAvailableDialog, type UpdateAvailableDialogProps } from './UpdateAvailableDialog';
export { UpdateRequiredScreen, type UpdateRequiredScreenProps } from './UpdateRequiredScreen';
export { AppVersionBadge, formatVersionBadge } from './AppVersionBadge';
