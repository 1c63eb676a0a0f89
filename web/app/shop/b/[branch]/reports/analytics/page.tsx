import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InteractiveAnalyticsPage() {
  return <RoutePlaceholder title="Interactive analytics" />;
}
