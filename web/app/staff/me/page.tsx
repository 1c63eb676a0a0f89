import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function MyAttendancePage() {
  return <RoutePlaceholder title="My attendance" />;
}
