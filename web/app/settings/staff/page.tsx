import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function AttendanceRulesPage() {
  return <RoutePlaceholder title="Attendance rules" />;
}
