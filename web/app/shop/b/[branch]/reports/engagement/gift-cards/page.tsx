import { EngagementReportPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function GiftCardsReportPage() {
  return <EngagementReportPage kind="gift-cards" />;
}
