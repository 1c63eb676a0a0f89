import { CounterRoute } from '../CounterRoute';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewInvoicePage() {
  return <CounterRoute invoiceKind="TAX" />;
}
