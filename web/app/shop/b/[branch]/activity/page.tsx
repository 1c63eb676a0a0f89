import { ActivityTrailPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ActivityRoute() {
  return <ActivityTrailPage />;
}
