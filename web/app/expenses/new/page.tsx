import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function NewExpensePage() {
  return <RoutePlaceholder title="New expense" />;
}
