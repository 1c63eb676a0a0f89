export {
  STAFF_OWN_SALES_LOOKBACK_DEFAULT,
  STAFF_OWN_SALES_LOOKBACK_MAX,
  STAFF_OWN_SALES_LOOKBACK_MIN,
  staffOwnSalesLookbackDays,
} from './ownSales/ownSalesLookback';
