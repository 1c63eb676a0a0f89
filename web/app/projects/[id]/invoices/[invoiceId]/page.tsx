import { ProjectInvoicePage } from '@/industry';

export function generateStaticParams() {
  return [{ id: '_', invoiceId: '_' }];
}

export default function ProjectInvoiceRoute() {
  return <ProjectInvoicePage />;
}
