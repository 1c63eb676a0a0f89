import { PurchaseFormPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewPurchasePage() {
  return <PurchaseFormPage />;
}
