import { StaffScanPage } from '@/staff';

export default function StaffAttendancePage() {
  return <StaffScanPage />;
}
