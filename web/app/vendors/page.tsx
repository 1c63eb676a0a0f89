import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function VendorsPage() {
  return <RoutePlaceholder title="Vendors" />;
}
