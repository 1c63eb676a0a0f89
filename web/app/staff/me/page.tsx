import { MyAttendancePage as MyAttendance } from '@/staff';

export default function MyAttendancePage() {
  return <MyAttendance />;
}
