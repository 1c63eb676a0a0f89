import { PurchaseVoucherPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function PurchaseVoucherRoute() {
  return <PurchaseVoucherPage />;
}
