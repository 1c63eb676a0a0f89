import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function PurchaseBySupplierPage() {
  return <RoutePlaceholder title="Purchase by supplier" />;
}
