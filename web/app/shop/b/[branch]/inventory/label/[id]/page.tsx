import { InventoryLabelPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function LabelPage() {
  return <InventoryLabelPage />;
}
