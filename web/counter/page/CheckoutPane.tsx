'use client';

import { formatRupees } from '@/foundation/format';
import { Button, Dialog, DialogContent, DialogDescription, DialogTitle } from '@/foundation/ui';
import type { computeCounterAmountDue, InvoicePricing } from '@/counter/pricing';
import type { ShopInvoiceTemplate } from '@/counter/settings';
import { TenderPanel, type TenderState } from '@/counter/tender';
import { taxByRate } from './billSummary';
import { COUNTER_PAGE_TEXTS, saveAndPrintLabel } from './pageTexts';

export interface CheckoutPaneProps {
  open: boolean;
  onClose: () => void;
  pricing: InvoicePricing;
  due: ReturnType<typeof computeCounterAmountDue>;
  template: ShopInvoiceTemplate;
  tender: TenderState;
  onTenderChange: (next: TenderState) => void;
  creditEnabled: boolean;
  feedback: string | null;
  busy: boolean;
  onCancelBill: () => void;
  onSaveOnly: () => void;
  onSaveAndPrint: () => void;
}

function Row({ label, value, strong = false }: { label: string; value: string; strong?: boolean }) {
  return (
    <div className={`flex justify-between gap-4 ${strong ? 'text-base font-semibold' : 'text-sm'}`}>
      <span className={strong ? undefined : 'text-muted-foreground'}>{label}</span>
      <span className="tabular-nums">{value}</span>
    </div>
  );
}

/** Taxes, totals, the tender and the two saves of the full view, over the bill. Escape closes it. */
export function CheckoutPane(props: CheckoutPaneProps) {
  const { pricing, due } = props;
  const rates = taxByRate(pricing.taxLines);
  const wallet = pricing.walletPaymentRupees ?? 0;
  return (
    <Dialog open={props.open} onOpenChange={(open) => (open ? undefined : props.onClose())}>
      <DialogContent className="max-h-[92vh] max-w-xl overflow-y-auto" aria-describedby={undefined}>
        <DialogTitle>{COUNTER_PAGE_TEXTS.checkout}</DialogTitle>
        <DialogDescription className="sr-only">{COUNTER_PAGE_TEXTS.discountAndTax}</DialogDescription>
        <section aria-label={COUNTER_PAGE_TEXTS.discountAndTax} className="grid gap-1.5 rounded-md border p-3">
          <h3 className="text-sm font-semibold">{COUNTER_PAGE_TEXTS.discountAndTax}</h3>
          <Row label="Taxable" value={formatRupees(pricing.taxableRupees)} />
          {rates.map((rate) =>
            rate.igstRupees > 0 ? (
              <Row key={rate.ratePercent} label={`IGST ${rate.ratePercent}%`} value={formatRupees(rate.igstRupees)} />
            ) : (
              <div key={rate.ratePercent} className="grid gap-1.5">
                <Row label={`CGST ${rate.ratePercent / 2}%`} value={formatRupees(rate.cgstRupees)} />
                <Row label={`SGST ${rate.ratePercent / 2}%`} value={formatRupees(rate.sgstRupees)} />
              </div>
            ),
          )}
          {Math.abs(pricing.roundOffRupees) > 0.004 ? <Row label="Round off" value={formatRupees(pricing.roundOffRupees)} /> : null}
          <Row label="Total" value={formatRupees(due.billTotalRupees)} strong />
          {wallet > 0.004 ? <Row label="Wallet" value={formatRupees(-wallet)} /> : null}
          <Row label="Amount due" value={formatRupees(due.tenderDueRupees)} strong />
        </section>
        <TenderPanel
          state={props.tender}
          onChange={props.onTenderChange}
          tenderDueRupees={due.tenderDueRupees}
          billTotalRupees={due.billTotalRupees}
          template={props.template}
          creditEnabled={props.creditEnabled}
          feedback={props.feedback}
        />
        <div className="sticky -bottom-6 -mx-6 -mb-6 grid grid-cols-[auto_1fr_1fr] gap-2 border-t bg-background px-6 py-3">
          <Button type="button" variant="ghost" onClick={props.onCancelBill}>
            {COUNTER_PAGE_TEXTS.cancelBill}
          </Button>
          <Button type="button" variant="outline" disabled={props.busy} onClick={props.onSaveOnly}>
            {COUNTER_PAGE_TEXTS.saveOnly}
          </Button>
          <Button type="button" disabled={props.busy} onClick={props.onSaveAndPrint}>
            {saveAndPrintLabel(formatRupees(Math.max(0, due.tenderDueRupees)))}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
