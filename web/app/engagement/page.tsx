import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function CustomerEngagementPage() {
  return <RoutePlaceholder title="Customer engagement" />;
}
