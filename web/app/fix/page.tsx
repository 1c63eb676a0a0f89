import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ProblemsToFixPage() {
  return <RoutePlaceholder title="Problems to fix" />;
}
