import { VoucherRoute } from './VoucherRoute';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function PurchaseVoucherRoute() {
  return <VoucherRoute />;
}
