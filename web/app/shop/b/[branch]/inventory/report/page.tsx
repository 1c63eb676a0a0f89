import { StockReportPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function StockReportRoute() {
  return <StockReportPage />;
}
