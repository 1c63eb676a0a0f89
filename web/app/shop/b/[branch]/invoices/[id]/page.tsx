import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function InvoicePage() {
  return <RoutePlaceholder title="Invoice" identifiers={['id']} />;
}
