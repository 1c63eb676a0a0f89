import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function BusinessProfilePage() {
  return <RoutePlaceholder title="Business profile" />;
}
