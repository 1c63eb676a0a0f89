import { StaffPage as StaffHub } from '@/staff';

export default function StaffPage() {
  return <StaffHub />;
}
