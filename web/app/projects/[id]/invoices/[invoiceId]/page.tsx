import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_', invoiceId: '_' }];
}

export default function ClientInvoicePage() {
  return <RoutePlaceholder title="Client invoice" identifiers={['id', 'invoiceId']} />;
}
