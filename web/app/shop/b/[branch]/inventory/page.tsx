import { InventoryStockPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InventoryPage() {
  return <InventoryStockPage />;
}
