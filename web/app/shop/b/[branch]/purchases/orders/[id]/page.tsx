import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function PurchaseOrderPage() {
  return <RoutePlaceholder title="Purchase order" identifiers={['id']} />;
}
