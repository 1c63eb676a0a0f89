import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ExpensesPage() {
  return <RoutePlaceholder title="Expenses" />;
}
