import { CounterPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewRetailBillPage() {
  return <CounterPage invoiceKind="RETAIL" />;
}
