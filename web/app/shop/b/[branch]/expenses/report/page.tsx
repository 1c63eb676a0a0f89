import { ProfitReportPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ProfitExpenseReportRoute() {
  return <ProfitReportPage />;
}
