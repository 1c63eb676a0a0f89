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
export {
  clampStaffOwnSalesLookbackDays,
  readStaffOwnSalesLookbackDays,
  staffOwnSalesEarliestDayKey,
} from './ownSales/ownSalesLookback';
export * from './attendance/attendanceRules';
export * from './attendance/attendanceMarks';
export * from './payroll/payrollRecord';
export * from './me/ownMonth';
export { EMPTY_REPORT_MESSAGE, attendanceReportFileName } from './reports/saveStaffReport';
export { MarkAttendanceCard, MARK_HINT } from './attendance/MarkAttendanceCard';
export { MonthlyAttendanceGrid } from './attendance/MonthlyAttendanceGrid';
export { RegularityCards, type RegularityRow } from './attendance/RegularityCards';
export { AttendanceShiftRulesSettingsCard, AttendanceDurationRulesSettingsCard } from './pages/AttendanceRulesCards';
export { PayrollTab } from './payroll/PayrollTab';
export { AdvancePanel, advanceFormProblem, ADVANCE_MISSING_TEXT, ADVANCE_PAYMENT_METHODS, type StaffAdvance } from './payroll/AdvancePanel';
export { PayslipPage } from './pages/PayslipPage';
export { StaffRulesPage } from './pages/StaffRulesPage';
export { MyAttendancePage, NOT_LINKED_TEXT } from './me/MyAttendancePage';
export * from './photo/attendanceGeo';
export {
  currentGeolocationSource,
  GeoReadError,
  readClientGeo,
  setGeolocationSourceForTests,
  startClientGeoSession,
  type GeoSessionUpdate,
  type GeolocationSource,
} from './photo/clientGeo';
export * from './photo/photoCapture';
export { AttendanceGeoStatus, useAttendanceGeo } from './photo/useAttendanceGeo';
export { CAMERA_OPEN_FAILURE, openFrontCamera, setCameraSourceForTests, stopCamera, type CameraSource, type CameraStream } from './photo/frontCamera';
export {
  AttendancePhotoCaptureDialog,
  CAMERA_NOT_READY,
  LOCATION_NOT_READY,
  PHOTO_PUNCH_FAILED,
  photoPunchFailureText,
  type AttendanceGeoSession,
  type AttendancePhotoCaptureDialogProps,
  type PhotoOverlayBrand,
} from './photo/AttendancePhotoCaptureDialog';
export {
  AttendancePhotoGeoSettingsCard,
  clampGeofenceRadius,
  readAttendanceGeofenceForm,
  readAttendancePhotoGeoForm,
  type AttendanceGeofenceForm,
  type AttendancePhotoGeoForm,
} from './photo/AttendancePhotoGeoSettingsCard';
