export { resolveShopDashboardBounds, type DashboardBounds, type DashboardRange } from './dashboardBounds';
export {
  DEFAULT_REPORT_PRESETS,
  REPORT_PERIOD_PRESETS,
  defaultReportRange,
  reportPeriodQuery,
  type ReportInvoiceKind,
  type ReportPeriodDates,
  type ReportPeriodPreset,
} from './periods';
export { ReportDateRangeBar, type ReportDateRangeBarProps } from './ReportDateRangeBar';
export {
  ReportChartCard,
  ReportHero,
  ReportKpiCard,
  ReportPageHeader,
  ReportPageShell,
  ReportSummaryTile,
  ReportToolbarCard,
  type ReportChartCardProps,
  type ReportHeroProps,
  type ReportKpiCardProps,
  type ReportPageHeaderProps,
  type ReportSummaryTileProps,
} from './ReportFrame';
export { REPORT_ACCENTS, accentClasses, kpiAccent, reportHubCardAccentClass, reportHubIconClass, type ReportAccent } from './accents';
export {
  chartDayLabel,
  chartRupeeAxisText,
  chartRupeesText,
  dailyChartRows,
  hourlyChartRows,
  namedAmountChartRows,
  namedCountChartRows,
  paymentChartRows,
  staffSalesChartRows,
  topItemsChartRows,
  truncateChartLabel,
  type ChartMetric,
  type ChartRow,
  type DailyPoint,
  type HourlyPoint,
  type ItemChartRow,
  type ItemSales,
  type NamedAmount,
  type NamedCount,
  type NamedSales,
  type PaymentSlice,
} from './chartRows';
export {
  DailyTrendChart,
  HourlySalesChart,
  NamedAmountBarChart,
  NamedCountBarChart,
  PaymentMixChart,
  StaffSalesChart,
  TopItemsChart,
} from './ReportCharts';
export { comparisonPercentText, salesTileHint, type SalesTileInput } from './hubText';
export { REPORT_HUB_CARDS, reportsHubAvailable, visibleHubCards, type HubCardView, type ReportHubCard } from './hubCards';
export { salesTimingCsv, type TimingReport } from './timingCsv';
export { WhatsAppStatusBadge, whatsAppStatusLook } from './WhatsAppStatusBadge';
export { powerBiEmbedAddress } from './powerBi';
export { ACTIVITY_DATES, ACTIVITY_MODULES, activityDetailNotes, activityListUrl, type ActivityDetail, type ActivityFilters } from './activityQuery';
