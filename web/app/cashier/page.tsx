import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function CashierModePage() {
  return <RoutePlaceholder title="Cashier mode" />;
}
