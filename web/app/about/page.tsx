import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';
import { NativeMarketingGate } from '@/organisation';

export default function AboutPage() {
  return (
    <NativeMarketingGate>
      <RoutePlaceholder title="About" />
    </NativeMarketingGate>
  );
}
