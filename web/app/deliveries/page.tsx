import { DeliveriesPage } from '@/industry';

export default function DeliveriesRoute() {
  return <DeliveriesPage />;
}
