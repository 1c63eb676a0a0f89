'use client';

import { PageContainer, PageHeader } from '@/foundation/ui';
import { DirectPrintersCard } from '@/printing';
import type { ShopInvoiceKind } from '@/counter/settings';

/** The invoice settings of one kind of bill; for now its printers. */
export function InvoiceSettingsView({ kind, title }: { kind: ShopInvoiceKind; title: string }) {
  return (
    <PageContainer>
      <PageHeader title={title} />
      <div className="max-w-3xl">
        <DirectPrintersCard invoiceKind={kind} />
      </div>
    </PageContainer>
  );
}
