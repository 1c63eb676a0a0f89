import { PurchaseSupplierNoteForm } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SupplierCreditNoteRoute() {
  return <PurchaseSupplierNoteForm kind="credit" />;
}
