import { PurchasesListPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function PurchasesPage() {
  return <PurchasesListPage />;
}
