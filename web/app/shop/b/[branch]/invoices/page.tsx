import { InvoicesListPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InvoicesPage() {
  return <InvoicesListPage fixedKind="TAX" />;
}
