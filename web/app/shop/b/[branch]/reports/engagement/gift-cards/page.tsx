import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function GiftCardsReportPage() {
  return <RoutePlaceholder title="Gift cards report" />;
}
