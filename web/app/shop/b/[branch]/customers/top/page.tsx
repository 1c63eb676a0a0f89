import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function TopCustomersPage() {
  return <RoutePlaceholder title="Top customers" />;
}
