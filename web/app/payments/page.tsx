import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PaymentsPage() {
  return <RoutePlaceholder title="Payments" />;
}
