import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SupplierDebitNotePage() {
  return <RoutePlaceholder title="Supplier debit note" />;
}
