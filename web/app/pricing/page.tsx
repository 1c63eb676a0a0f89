import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PricingPage() {
  return <RoutePlaceholder title="Pricing" />;
}
