import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PackagesPage() {
  return <RoutePlaceholder title="Packages" />;
}
