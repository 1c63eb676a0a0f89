import { StaffRulesPage } from '@/staff';

export default function AttendanceRulesPage() {
  return <StaffRulesPage />;
}
