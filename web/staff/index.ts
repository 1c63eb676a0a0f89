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
export * from './attendance/scanSession';
export { StaffAttendanceScanner, SELF_SCAN_REFUSAL, type StaffAttendanceScannerProps } from './attendance/StaffAttendanceScanner';
export { StaffTodayAttendanceBoard, AttendancePhotoInline } from './attendance/StaffTodayAttendanceBoard';
export { StaffScanPage } from './pages/StaffScanPage';
export { StaffTodayPage } from './pages/StaffTodayPage';
export { StaffPage } from './pages/StaffPage';
