import { PurchaseOrderFormPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewPurchaseOrderRoute() {
  return <PurchaseOrderFormPage />;
}
