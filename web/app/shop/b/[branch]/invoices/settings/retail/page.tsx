import { InvoiceSettingsPage } from '@/counter/invoicesettings';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function RetailInvoiceSettingsRoute() {
  return <InvoiceSettingsPage kind="RETAIL" />;
}
