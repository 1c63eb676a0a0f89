import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function StoreWalletReportPage() {
  return <RoutePlaceholder title="Store wallet report" />;
}
