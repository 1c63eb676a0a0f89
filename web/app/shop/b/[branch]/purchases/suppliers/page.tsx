import { SuppliersPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function PurchaseSuppliersPage() {
  return <SuppliersPage />;
}
