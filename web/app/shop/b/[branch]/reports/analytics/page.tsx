import { AnalyticsPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function AnalyticsRoute() {
  return <AnalyticsPage />;
}
