import { EngagementReportPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function LoyaltyPointsReportPage() {
  return <EngagementReportPage kind="loyalty" />;
}
