import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function GoodsReceiptPage() {
  return <RoutePlaceholder title="Goods receipt" identifiers={['id']} />;
}
