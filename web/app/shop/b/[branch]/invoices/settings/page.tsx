import { InvoiceSettingsView } from './InvoiceSettingsView';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function InvoiceSettingsPage() {
  return <InvoiceSettingsView kind="TAX" title="Invoice settings" />;
}
