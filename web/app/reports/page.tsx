import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ReportsPage() {
  return <RoutePlaceholder title="Reports" />;
}
