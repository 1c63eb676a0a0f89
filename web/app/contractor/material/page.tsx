import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function MaterialPage() {
  return <RoutePlaceholder title="Material" />;
}
