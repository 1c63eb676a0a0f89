import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function MembershipReportPage() {
  return <RoutePlaceholder title="Membership report" />;
}
