import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SalesTimingAnalyticsPage() {
  return <RoutePlaceholder title="Sales timing analytics" />;
}
