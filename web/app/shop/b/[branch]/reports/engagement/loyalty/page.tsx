import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function LoyaltyPointsReportPage() {
  return <RoutePlaceholder title="Loyalty points report" />;
}
