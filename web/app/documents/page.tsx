import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function DocumentsPage() {
  return <RoutePlaceholder title="Documents" />;
}
