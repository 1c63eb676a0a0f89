import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SupplierNotesPage() {
  return <RoutePlaceholder title="Supplier notes" />;
}
