import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function PurchaseVoucherPage() {
  return <RoutePlaceholder title="Purchase voucher" identifiers={['id']} />;
}
