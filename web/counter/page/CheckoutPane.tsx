'use client';

import { formatRupees } from '@/foundation/format';
import { Button, Dialog, DialogContent, DialogDescription, DialogTitle } from '@/foundation/ui';
import type { computeCounterAmountDue, InvoicePricing } from '@/counter/pricing';
import type { ShopInvoiceTemplate } from '@/counter/settings';
import { TenderPanel, type TenderState } from '@/counter/tender';
import { StoreDiscountField, TaxRateField, type StoreDiscountState } from '@/counter/checkout';
import type { ReactNode } from 'react';
import { benefitRows, choiceDiscountRows, storeDiscountTaken, storeDiscountTotalsLabel, taxByRate } from './billSummary';
import { COUNTER_PAGE_TEXTS, saveAndPrintLabel } from './pageTexts';

export interface CheckoutPaneProps {
  open: boolean;
  onClose: () => void;
  pricing: InvoicePricing;
  due: ReturnType<typeof computeCounterAmountDue>;
  template: ShopInvoiceTemplate;
  tender: TenderState;
  onTenderChange: (next: TenderState) => void;
  storeDiscount: StoreDiscountState;
  onStoreDiscountChange: (next: StoreDiscountState) => void;
  invoiceKind: 'TAX' | 'RETAIL';
  /** The fallback tax rate as shown, tax bills only. */
  taxRateText: string;
  onTaxRateChange: (next: string) => void;
  creditEnabled: boolean;
  feedback: string | null;
  /** The card machine's state while the bill goes through it. */
  terminal?: { configured: boolean; collecting: boolean; hint: string | null; cancel: () => void };
  busy: boolean;
  onCancelBill: () => void;
  onSaveOnly: () => void;
  onSaveAndPrint: () => void;
  /** The offer, the customer's benefits and the membership switch. */
  choices?: ReactNode;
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
  const discounts = choiceDiscountRows(pricing);
  const benefits = benefitRows(pricing, due);
  const store = storeDiscountTaken(pricing);
  const minus = (rupees: number) => formatRupees(-rupees);
  return (
    <Dialog open={props.open} onOpenChange={(open) => (open ? undefined : props.onClose())}>
      <DialogContent className="max-h-[92vh] max-w-xl overflow-y-auto" aria-describedby={undefined}>
        <DialogTitle>{COUNTER_PAGE_TEXTS.checkout}</DialogTitle>
        <DialogDescription className="sr-only">{COUNTER_PAGE_TEXTS.discountAndTax}</DialogDescription>
        {props.choices ? <section className="rounded-md border p-3">{props.choices}</section> : null}
        <section aria-label={COUNTER_PAGE_TEXTS.discountAndTax} className="grid gap-1.5 rounded-md border p-3">
          <h3 className="text-sm font-semibold">{COUNTER_PAGE_TEXTS.discountAndTax}</h3>
          <div className="flex flex-wrap gap-4">
            <StoreDiscountField
              state={props.storeDiscount}
              onChange={props.onStoreDiscountChange}
              discountBasis={props.template.discountBasis}
              taxIncluded={pricing.taxIncluded === true}
            />
            {props.invoiceKind === 'TAX' ? <TaxRateField value={props.taxRateText} onChange={props.onTaxRateChange} /> : null}
          </div>
          {discounts.map((row) => (
            <Row key={row.label} label={row.label} value={minus(row.rupees)} />
          ))}
          {store > 0 ? <Row label={storeDiscountTotalsLabel(pricing)} value={minus(store)} /> : null}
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
          {benefits.beforeTotal.map((row) => (
            <Row key={row.label} label={row.label} value={minus(row.rupees)} />
          ))}
          <Row label="Total" value={formatRupees(due.billTotalRupees)} strong />
          {benefits.afterTotal.map((row) => (
            <Row key={row.label} label={row.label} value={minus(row.rupees)} />
          ))}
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
          {...(props.terminal
            ? { terminalConfigured: props.terminal.configured, collecting: props.terminal.collecting, terminalHint: props.terminal.hint, onCancelCollect: props.terminal.cancel }
            : {})}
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
