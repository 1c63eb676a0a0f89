import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function DeliveriesPage() {
  return <RoutePlaceholder title="Deliveries" />;
}
