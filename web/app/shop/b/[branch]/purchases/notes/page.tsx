import { SupplierNotesPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SupplierNotesRoute() {
  return <SupplierNotesPage />;
}
