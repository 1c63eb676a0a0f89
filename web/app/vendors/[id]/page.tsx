import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function VendorPage() {
  return <RoutePlaceholder title="Vendor" identifiers={['id']} />;
}
