import { PurchaseOrderRoute } from '@/app/_shared/ProcurementPrintRoutes';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function Page() {
  return <PurchaseOrderRoute />;
}
