import { EngagementReportPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function MembershipReportPage() {
  return <EngagementReportPage kind="membership" />;
}
