import { PrintBridgeSetupPage } from '@/printing';

export default function PrintBridgePage() {
  return <PrintBridgeSetupPage />;
}
