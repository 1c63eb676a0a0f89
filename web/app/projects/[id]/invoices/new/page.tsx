import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function NewClientInvoicePage() {
  return <RoutePlaceholder title="New client invoice" identifiers={['id']} />;
}
