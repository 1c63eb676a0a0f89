import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function WorkOrderPage() {
  return <RoutePlaceholder title="Work Order" />;
}
