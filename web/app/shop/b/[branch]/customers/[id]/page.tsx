import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function CustomerPage() {
  return <RoutePlaceholder title="Customer" identifiers={['id']} />;
}
