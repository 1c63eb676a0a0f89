import { GoodsReceiptFormPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function RecordGoodsReceivedRoute() {
  return <GoodsReceiptFormPage />;
}
