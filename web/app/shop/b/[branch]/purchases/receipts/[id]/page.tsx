import { GoodsReceiptRoute } from '@/app/_shared/ProcurementPrintRoutes';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function Page() {
  return <GoodsReceiptRoute />;
}
