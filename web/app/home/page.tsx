import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function HomePage() {
  return <RoutePlaceholder title="Home" />;
}
