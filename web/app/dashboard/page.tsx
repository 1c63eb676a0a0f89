import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function DashboardPage() {
  return <RoutePlaceholder title="Dashboard" />;
}
