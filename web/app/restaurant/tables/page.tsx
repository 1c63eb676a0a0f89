import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function TablesPage() {
  return <RoutePlaceholder title="Tables" />;
}
