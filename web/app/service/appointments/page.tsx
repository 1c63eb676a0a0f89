import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function AppointmentsPage() {
  return <RoutePlaceholder title="Appointments" />;
}
