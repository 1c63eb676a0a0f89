import { InvoiceDetailPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function InvoicePage() {
  return <InvoiceDetailPage fixedKind="TAX" />;
}
