import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ContractsPage() {
  return <RoutePlaceholder title="Contracts" />;
}
