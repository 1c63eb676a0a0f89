import { InvoiceDetailPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function RetailInvoicePage() {
  return <InvoiceDetailPage fixedKind="RETAIL" />;
}
