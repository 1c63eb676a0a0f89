import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function AreaSalesPage() {
  return <RoutePlaceholder title="Area sales" />;
}
