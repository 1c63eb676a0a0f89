import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ProfitExpenseReportPage() {
  return <RoutePlaceholder title="Profit & expense report" />;
}
