export {
  dueDayOrdinal,
  profitReportRange,
  recurringRuleLine,
  type ExpenseCategory,
  type ExpenseRow,
  type Occurrence,
  type ProfitFigures,
  type ProfitPeriod,
  type RecurringOverview,
  type RecurringRule,
} from './expenseRules';
export { ExpensesPage, expensesTabOf } from './ExpensesPage';
export { ProfitReportPage } from './ProfitReportPage';
export { RecurringFullPanel, RecurringShortForm, RecurringSummaryPanel, RuleDialog } from './RecurringPanel';
