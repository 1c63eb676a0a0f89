import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function StaffAttendancePage() {
  return <RoutePlaceholder title="Staff attendance" />;
}
