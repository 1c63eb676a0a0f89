export {
  STAFF_OWN_SALES_LOOKBACK_DEFAULT,
  STAFF_OWN_SALES_LOOKBACK_MAX,
  STAFF_OWN_SALES_LOOKBACK_MIN,
  staffOwnSalesLookbackDays,
} from './ownSales/ownSalesLookback';
export { DEFAULT_STAFF_BARCODE_LABEL, type StaffBadgeFields } from './badges/badgeFields';
export {
  deriveAttendanceSessionStatus,
  formatTimeLabel,
  formatWorkingDuration,
  type AttendanceSessionStatus,
} from './attendance/attendanceLabels';
export * from './attendance/todayAttendance';
export * from './access/staffAccess';
export * from './access/attendanceCapabilities';
export * from './records/staffRecord';
