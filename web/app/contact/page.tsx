import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';
import { NativeMarketingGate } from '@/organisation';

export default function ContactPage() {
  return (
    <NativeMarketingGate>
      <RoutePlaceholder title="Contact" />
    </NativeMarketingGate>
  );
}
