import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ComparePlansPage() {
  return <RoutePlaceholder title="Compare plans" />;
}
