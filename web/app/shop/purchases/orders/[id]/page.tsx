import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function PurchaseOrderPage() {
  return <RoutePlaceholder title="Purchase order" identifiers={['id']} />;
}
