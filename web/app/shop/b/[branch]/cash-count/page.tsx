import { CashCountPage } from '@/counter/cashcount';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function CashCountRoute() {
  return <CashCountPage />;
}
