import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ServicesPage() {
  return <RoutePlaceholder title="Services" />;
}
