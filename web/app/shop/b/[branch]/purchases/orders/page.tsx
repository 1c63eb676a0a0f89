import { PurchaseOrdersPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function PurchaseOrdersRoute() {
  return <PurchaseOrdersPage />;
}
