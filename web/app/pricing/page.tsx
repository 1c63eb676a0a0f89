import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';
import { NativeMarketingGate } from '@/organisation';

export default function PricingPage() {
  return (
    <NativeMarketingGate>
      <RoutePlaceholder title="Pricing" />
    </NativeMarketingGate>
  );
}
