import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function OrganizationsPage() {
  return <RoutePlaceholder title="Organizations" />;
}
