import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function OpsOverviewPage() {
  return <RoutePlaceholder title="Ops overview" />;
}
