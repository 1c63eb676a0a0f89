import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function BoqPage() {
  return <RoutePlaceholder title="BOQ" />;
}
