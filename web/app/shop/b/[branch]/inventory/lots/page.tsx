import { InventoryLotsPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InventoryLotsRoute() {
  return <InventoryLotsPage />;
}
