import { NewProjectInvoicePage } from '@/industry';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function NewProjectInvoiceRoute() {
  return <NewProjectInvoicePage />;
}
