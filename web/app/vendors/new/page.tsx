import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function NewVendorPage() {
  return <RoutePlaceholder title="New vendor" />;
}
