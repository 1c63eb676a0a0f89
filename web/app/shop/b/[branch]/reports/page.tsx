import { ReportsHubPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ReportsRoute() {
  return <ReportsHubPage />;
}
