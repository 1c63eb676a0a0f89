import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function CaPackPage() {
  return <RoutePlaceholder title="CA pack" />;
}
