import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PrintBridgePage() {
  return <RoutePlaceholder title="Print Bridge" />;
}
