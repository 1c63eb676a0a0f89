import { InvoicesListPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function RetailInvoicesPage() {
  return <InvoicesListPage fixedKind="RETAIL" />;
}
