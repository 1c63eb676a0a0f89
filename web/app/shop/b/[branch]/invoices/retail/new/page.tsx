import { NewBillScreen } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewRetailBillPage() {
  return <NewBillScreen invoiceKind="RETAIL" />;
}
