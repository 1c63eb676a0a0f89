import { TransferStockPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function TransferStockRoute() {
  return <TransferStockPage />;
}
