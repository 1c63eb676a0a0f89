import { InventoryRoute } from './InventoryRoute';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InventoryPage() {
  return <InventoryRoute />;
}
