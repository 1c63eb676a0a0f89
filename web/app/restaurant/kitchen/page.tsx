import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function KitchenPage() {
  return <RoutePlaceholder title="Kitchen" />;
}
