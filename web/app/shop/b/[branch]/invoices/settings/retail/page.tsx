import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function RetailInvoiceSettingsPage() {
  return <RoutePlaceholder title="Retail invoice settings" />;
}
