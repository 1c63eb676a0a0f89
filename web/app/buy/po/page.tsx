import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PurchaseOrdersPage() {
  return <RoutePlaceholder title="Purchase orders" />;
}
