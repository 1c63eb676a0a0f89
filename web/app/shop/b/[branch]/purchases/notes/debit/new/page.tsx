import { PurchaseSupplierNoteForm } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SupplierDebitNoteRoute() {
  return <PurchaseSupplierNoteForm kind="debit" />;
}
