import { GoodsReceiptRoute } from '@/app/_shared/ProcurementPrintRoutes';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function Page() {
  return <GoodsReceiptRoute />;
}
