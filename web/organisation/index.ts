export { DEFAULT_GATE_PORTS, GATE_LOADER_LABEL, NativeMarketingGate, replaceWithBuiltInPage, type MarketingGatePorts } from './gate/NativeMarketingGate';
export { HomeForwarder } from './gate/HomeForwarder';
export { markNotificationsRead } from './notifications/markNotificationsRead';
export { NOTIFICATION_TEXTS, NotificationsPage } from './notifications/NotificationsPage';
export * from './onboarding/onboardingModel';
export { OrgModuleToggles, type OrgModuleTogglesProps } from './onboarding/OrgModuleToggles';
export { OnboardingPage, SETUP_DASHBOARD_PATH } from './onboarding/OnboardingPage';
export * from './profile/businessProfileModel';
