import { EngagementReportPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function StoreWalletReportPage() {
  return <EngagementReportPage kind="wallet" />;
}
