import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function OrganizationPage() {
  return <RoutePlaceholder title="Organization" identifiers={['id']} />;
}
