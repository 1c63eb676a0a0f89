import { GoodsReceiptsPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function GoodsReceiptsRoute() {
  return <GoodsReceiptsPage />;
}
