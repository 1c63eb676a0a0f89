import { AccountLedgerBook } from '@/books';
import { SupplierPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function PurchaseSupplierPage() {
  return <SupplierPage LedgerBook={AccountLedgerBook} />;
}
