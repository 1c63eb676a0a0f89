import { ReturnsHistoryPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ReturnsExchangesPage() {
  return <ReturnsHistoryPage />;
}
