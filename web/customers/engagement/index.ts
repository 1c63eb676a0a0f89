export * from './programmes';
export { GiftCardIssuePage } from './GiftCardIssuePage';
export { EngagementReportPage } from './EngagementReportPage';
export { ENGAGEMENT_REPORT_TITLES, engagementReportView, statusTitle, type EngagementReportKind, type EngagementReportView } from './engagementReports';
export { EngagementSettingsPage } from './EngagementSettingsPage';
export { ENGAGEMENT_TABS, ENGAGEMENT_TAB_INFO, engagementTabOf, programmeTexts, type EngagementTab } from './programmeTabs';
export * from './programmeForms';
