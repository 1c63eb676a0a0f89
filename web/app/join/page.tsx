import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function JoinAShopPage() {
  return <RoutePlaceholder title="Join a shop" />;
}
