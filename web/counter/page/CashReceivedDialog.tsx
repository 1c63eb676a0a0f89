'use client';

import { Button, Dialog, DialogContent, DialogDescription, DialogTitle } from '@/foundation/ui';
import type { ShopInvoiceTemplate } from '@/counter/settings';
import { CashPanel, type TenderState } from '@/counter/tender';
import { COUNTER_PAGE_TEXTS } from './pageTexts';

export interface CashReceivedDialogProps {
  open: boolean;
  tender: TenderState;
  onTenderChange: (next: TenderState) => void;
  billTotalRupees: number;
  tenderDueRupees: number;
  template: ShopInvoiceTemplate;
  feedback: string | null;
  busy: boolean;
  onCancel: () => void;
  onPrint: () => void;
}

/** Cash counted at the counter with quick cash off; "Print receipt" checks the cash, then saves and prints. */
export function CashReceivedDialog(props: CashReceivedDialogProps) {
  return (
    <Dialog open={props.open} onOpenChange={(open) => (open ? undefined : props.onCancel())}>
      <DialogContent className="max-w-md">
        <DialogTitle>{COUNTER_PAGE_TEXTS.cashReceived}</DialogTitle>
        <DialogDescription className="sr-only">{COUNTER_PAGE_TEXTS.cashReceived}</DialogDescription>
        <form
          className="grid gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            props.onPrint();
          }}
        >
          <CashPanel
            state={props.tender}
            onChange={props.onTenderChange}
            billTotalRupees={props.billTotalRupees}
            tenderDueRupees={props.tenderDueRupees}
            template={props.template}
          />
          {props.feedback ? (
            <p role="alert" className="text-sm text-destructive">
              {props.feedback}
            </p>
          ) : null}
          <div className="flex justify-end gap-2">
            <Button type="button" variant="outline" onClick={props.onCancel}>
              {COUNTER_PAGE_TEXTS.cancel}
            </Button>
            <Button type="submit" disabled={props.busy}>
              {COUNTER_PAGE_TEXTS.printReceipt}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
