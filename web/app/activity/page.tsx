import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ActivityPage() {
  return <RoutePlaceholder title="Activity" />;
}
