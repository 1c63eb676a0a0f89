import { NativeMarketingGate } from '@/organisation';
import { PrintBridgeSetupPage } from '@/printing';

export default function PrintBridgePage() {
  return (
    <NativeMarketingGate>
      <PrintBridgeSetupPage />
    </NativeMarketingGate>
  );
}
