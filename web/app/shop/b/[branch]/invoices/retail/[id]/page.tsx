import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function RetailInvoicePage() {
  return <RoutePlaceholder title="Retail invoice" identifiers={['id']} />;
}
