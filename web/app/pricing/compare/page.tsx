import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';
import { NativeMarketingGate } from '@/organisation';

export default function ComparePlansPage() {
  return (
    <NativeMarketingGate>
      <RoutePlaceholder title="Compare plans" />
    </NativeMarketingGate>
  );
}
