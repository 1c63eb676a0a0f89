import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PartnersPage() {
  return <RoutePlaceholder title="Partners" />;
}
