import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function OpeningBalancesPage() {
  return <RoutePlaceholder title="Opening balances" />;
}
