import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function CommissionsPage() {
  return <RoutePlaceholder title="Commissions" />;
}
