import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function RecordGoodsReceivedPage() {
  return <RoutePlaceholder title="Record goods received" />;
}
