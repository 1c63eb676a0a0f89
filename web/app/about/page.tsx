import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function AboutPage() {
  return <RoutePlaceholder title="About" />;
}
