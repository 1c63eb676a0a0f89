import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InvoicesPage() {
  return <RoutePlaceholder title="Invoices" />;
}
