'use client';

import { PageContainer, PageHeader } from '@/foundation/ui';
import { BillCheckoutPanels } from './BillCheckoutPanels';
import { CounterBill } from './CounterBill';

/** A new tax invoice or retail bill: the bill with its heading. */
export function NewBillScreen({ invoiceKind }: { invoiceKind: 'TAX' | 'RETAIL' }) {
  return (
    <PageContainer width="wide" className="grid gap-4 py-4">
      <PageHeader
        title={invoiceKind === 'TAX' ? 'New invoice' : 'New retail bill'}
        description="Scan barcodes at the top — add customer, offers, and tax on the same bill"
      />
      <CounterBill invoiceKind={invoiceKind} renderPanels={(bill) => <BillCheckoutPanels bill={bill} invoiceKind={invoiceKind} />} />
    </PageContainer>
  );
}
