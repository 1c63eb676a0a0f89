import { TimingPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function TimingRoute() {
  return <TimingPage />;
}
