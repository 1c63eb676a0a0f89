import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PurchasesPage() {
  return <RoutePlaceholder title="Purchases" />;
}
