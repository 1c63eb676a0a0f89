import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function SupplierCreditNotePage() {
  return <RoutePlaceholder title="Supplier credit note" />;
}
