import { InvoiceSettingsView } from '../InvoiceSettingsView';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function RetailInvoiceSettingsPage() {
  return <InvoiceSettingsView kind="RETAIL" title="Retail invoice settings" />;
}
