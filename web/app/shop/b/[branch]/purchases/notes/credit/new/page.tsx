import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SupplierCreditNotePage() {
  return <RoutePlaceholder title="Supplier credit note" />;
}
