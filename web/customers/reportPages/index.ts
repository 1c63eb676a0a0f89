// The report pages. They read the counter's retail unlock, so they live apart from the report
// helpers, which the counter itself reads.
export { ReportsHubPage } from './ReportsHubPage';
export { AnalyticsPage } from './AnalyticsPage';
export { TimingPage } from './TimingPage';
export { ActivityTrailPage } from './ActivityTrailPage';
export { WhatsAppLogPage } from './WhatsAppLogPage';
