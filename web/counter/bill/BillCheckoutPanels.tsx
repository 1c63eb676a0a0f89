'use client';

import { Button, Card, CardContent } from '@/foundation/ui';
import { refillSplitForDue, TenderPanel } from '@/counter/tender';
import { canHold, HeldBillsPanel } from '@/counter/held';
import type { CounterBillState } from './CounterBill';
import { useBillCheckout } from './useBillCheckout';

export const SAVE_BUTTON_TEXT = 'Save';
export const SAVING_BUTTON_TEXT = 'Saving…';
export const HOLD_BUTTON_TEXT = 'Hold';

export interface BillCheckoutPanelsProps {
  bill: CounterBillState;
  invoiceKind: 'TAX' | 'RETAIL';
}

/** How the bill is paid and the save that closes it, below the bill's total. */
export function BillCheckoutPanels({ bill, invoiceKind }: BillCheckoutPanelsProps) {
  const { tender, changeTender, feedback, due, template, creditEnabled, singleBranch, submit, save, held, holdBill, resumeBill, terminal } = useBillCheckout({
    bill,
    invoiceKind,
  });
  const shownTender = refillSplitForDue(tender, due.tenderDueRupees);
  return (
    <Card>
      <CardContent className="grid gap-4 p-4">
        <TenderPanel
          state={shownTender}
          onChange={changeTender}
          tenderDueRupees={due.tenderDueRupees}
          billTotalRupees={due.billTotalRupees}
          template={template}
          creditEnabled={creditEnabled}
          feedback={feedback}
          terminalConfigured={terminal.configured}
          collecting={terminal.collecting}
          terminalHint={terminal.hint}
          onCancelCollect={terminal.cancel}
        />
        {/* Save stays in reach while the tender panel runs below the window's edge. */}
        <div className="sticky bottom-0 z-10 -mx-4 grid grid-cols-[auto_minmax(0,1fr)] gap-2 border-t bg-card px-4 py-3">
          <Button
            type="button"
            size="lg"
            variant="outline"
            disabled={held.holdPending || submit.busy || !canHold({ cart: bill.cart, singleBranch, editing: false })}
            onClick={() => void holdBill()}
          >
            {HOLD_BUTTON_TEXT}
          </Button>
          <Button type="button" size="lg" disabled={submit.busy} onClick={() => void save()}>
            {submit.busy ? SAVING_BUTTON_TEXT : SAVE_BUTTON_TEXT}
          </Button>
        </div>
        <HeldBillsPanel
          summaries={held.summaries}
          holdPending={held.holdPending}
          holdBillMaxLabel={held.holdBillMaxLabel}
          onResume={(hold) => void resumeBill(hold)}
          onDiscard={(hold) => void held.discard(hold.id)}
        />
      </CardContent>
    </Card>
  );
}
