import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InvoiceSettingsPage() {
  return <RoutePlaceholder title="Invoice settings" />;
}
