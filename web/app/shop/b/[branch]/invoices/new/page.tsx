import { NewBillScreen } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewInvoicePage() {
  return <NewBillScreen invoiceKind="TAX" />;
}
