export { DEFAULT_GATE_PORTS, GATE_LOADER_LABEL, NativeMarketingGate, replaceWithBuiltInPage, type MarketingGatePorts } from './gate/NativeMarketingGate';
export { HomeForwarder } from './gate/HomeForwarder';
export { markNotificationsRead } from './notifications/markNotificationsRead';
export { NOTIFICATION_TEXTS, NotificationsPage } from './notifications/NotificationsPage';
export * from './onboarding/onboardingModel';
export { OrgModuleToggles, type OrgModuleTogglesProps } from './onboarding/OrgModuleToggles';
export { OnboardingPage, SETUP_DASHBOARD_PATH } from './onboarding/OnboardingPage';
export * from './profile/businessProfileModel';
export * from './settings/SettingsBlocks';
export { isSettingsLinkCurrent, settingsLinks, type SettingsLink, type SettingsLinkInput } from './settings/settingsLinks';
export { SettingsFrame } from './settings/SettingsFrame';
export { PROFILE_TEXTS, ProfilePage, dataExportFileName, validatePasswordChange } from './settings/ProfilePage';
export { BusinessProfilePage } from './profile/BusinessProfilePage';
export { formatDeletionTime, scheduledDeletionMessage, type DeletionState } from './profile/OrganizationDeletion';
export { OrgProductTour, dismissTour, type TourStep } from './tour/OrgProductTour';
export { TOUR_START_DELAY_MS, tourMayRun, tourRedirectFor, tourStepsFor, withoutSetup } from './tour/tourSteps';
export * from './members/teamMembersModel';
export { TeamMembersPage } from './members/TeamMembersPage';
export * from './branches/branchSharingModel';
export { BranchesSharingPage } from './branches/BranchesSharingPage';
export {
  DEFAULT_MULTI_STORE_SETTINGS,
  applyPresetToScopeMatrix,
  shouldShowBranchSwitcher,
  type MultiStoreSettings,
} from '@/foundation';
export { SEQUENCE_WAIT_MS, createKeyRecorder, type KeyRecorder, type KeyRecorderEvents } from './shortcuts/keyRecorder';
export { SHORTCUT_SETTINGS_TEXTS, ShortcutSettingsPage, conflictMessage } from './shortcuts/ShortcutSettingsPage';
export * from './ops/opsModel';
export { OpsDataTable, OpsPageHeader, filterOpsRows, type OpsColumn, type OpsDataTableProps } from './ops/OpsDataTable';
export { OPS_FRAME_TEXTS, OpsFrame, isOpsLinkCurrent } from './ops/OpsFrame';
export { OpsOverviewPage } from './ops/OpsOverviewPage';
export { OpsOrganizationsPage } from './ops/OpsOrganizationsPage';
export { OpsOrganizationPage, UserCodeCard, type OpsOrganizationDetail } from './ops/OpsOrganizationPage';
export { OpsUsersPage } from './ops/OpsUsersPage';
