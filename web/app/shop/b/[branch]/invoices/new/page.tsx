import { CounterPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewInvoicePage() {
  return <CounterPage invoiceKind="TAX" />;
}
