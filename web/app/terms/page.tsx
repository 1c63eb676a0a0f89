import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';
import { NativeMarketingGate } from '@/organisation';

export default function TermsOfServicePage() {
  return (
    <NativeMarketingGate>
      <RoutePlaceholder title="Terms of Service" />
    </NativeMarketingGate>
  );
}
