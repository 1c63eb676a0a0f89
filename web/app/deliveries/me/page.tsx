import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function MyDeliveriesPage() {
  return <RoutePlaceholder title="My deliveries" />;
}
