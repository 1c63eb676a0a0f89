import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function GoodsReceiptPage() {
  return <RoutePlaceholder title="Goods receipt" identifiers={['id']} />;
}
