import { CounterRoute } from '../../CounterRoute';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewRetailBillPage() {
  return <CounterRoute invoiceKind="RETAIL" />;
}
