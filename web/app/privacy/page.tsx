import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';
import { NativeMarketingGate } from '@/organisation';

export default function PrivacyPolicyPage() {
  return (
    <NativeMarketingGate>
      <RoutePlaceholder title="Privacy Policy" />
    </NativeMarketingGate>
  );
}
