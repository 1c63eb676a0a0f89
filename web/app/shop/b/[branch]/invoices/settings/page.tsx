import { InvoiceSettingsPage } from '@/counter/invoicesettings';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function TaxInvoiceSettingsRoute() {
  return <InvoiceSettingsPage kind="TAX" />;
}
