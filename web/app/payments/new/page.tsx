import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function NewPaymentPage() {
  return <RoutePlaceholder title="New payment" />;
}
