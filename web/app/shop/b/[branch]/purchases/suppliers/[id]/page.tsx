import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function SupplierPage() {
  return <RoutePlaceholder title="Supplier" identifiers={['id']} />;
}
