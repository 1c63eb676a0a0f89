export { holdsShopSales, resolveDashboardEntry, STAFF_ME_PATH, type DashboardEntry, type DashboardEntryInput } from './dashboardEntry';
export {
  ALL_PAYMENT_METHODS,
  EMPTY_INVOICE_FILTERS,
  filterSortInvoices,
  INVOICE_SORTS,
  soldByName,
  type DashboardInvoice,
  type InvoiceFilterState,
  type InvoiceSort,
} from './invoiceFilters';
export { STAFF_CARD_ROWS, staffCard, type StaffCard, type StaffCardRow, type StaffSalesRow } from './staffRows';
export { periodLabel, periodQuery, PERIOD_LABELS, type DashboardPeriod, type PeriodPreset } from './dashboardPeriod';
export {
  ORGANIZATIONS_PATH,
  readSetupStatus,
  SETUP_COMPLETE_BODY,
  SETUP_STATUS_PATH,
  showsSetupCard,
  type SetupItem,
  type SetupStatus,
} from './setupCard';
export { DashboardPage, WHOLESALE_NOTICE, WIDE_DASHBOARD_QUERY } from './DashboardPage';
export { StaffSalesView, type StaffSalesViewProps } from './StaffSalesView';
export { DashboardInvoiceFilters, type DashboardInvoiceFiltersProps } from './DashboardInvoiceFilters';
export { splitTodayPresence, ATTENDANCE_POLL_MS } from './todayPresence';
