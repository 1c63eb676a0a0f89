'use client';

import { useMemo, useState } from 'react';
import { BRANCH_ALL } from '@/foundation/api';
import { isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useActiveBranch } from '@/foundation/shell';
import { Button, Card, CardContent, useToast } from '@/foundation/ui';
import { isExchangeInCartLine, computeCounterAmountDue, priceCounterCart } from '@/counter/pricing';
import { resolveShopCheckoutSettings, resolveShopInvoiceTemplate } from '@/counter/settings';
import { validateInvoiceCustomerFields } from '@/counter/customer';
import {
  checkBillDue,
  checkCashTender,
  checkSplitPayment,
  initialTenderState,
  QUICK_CASH_STORAGE_KEY,
  readQuickCash,
  readSplitParts,
  recordedPaidRupees,
  recordedPaymentMethod,
  recordedSplitPayments,
  refillSplitForDue,
  TenderPanel,
  type TenderState,
} from '@/counter/tender';
import { useSaleSubmit } from '@/counter/submit';
import { mergeLineIntoCart, type CartLine } from '@/counter/cart';
import { applyResumedHold, canHold, HeldBillsPanel, HOLD_TEXTS, useHeldBills, type HeldBill } from '@/counter/held';
import type { CounterBillState } from './CounterBill';

export const SAVE_BUTTON_TEXT = 'Save';
export const SAVING_BUTTON_TEXT = 'Saving…';
export const HOLD_BUTTON_TEXT = 'Hold';

const mergeHeldLines = (cart: readonly CartLine[], lines: readonly CartLine[]): CartLine[] =>
  lines.reduce<CartLine[]>((merged, line) => mergeLineIntoCart(merged, line), [...cart]);

export interface BillCheckoutPanelsProps {
  bill: CounterBillState;
  invoiceKind: 'TAX' | 'RETAIL';
}

function storedQuickCash(): boolean {
  try {
    return readQuickCash(window.localStorage.getItem(QUICK_CASH_STORAGE_KEY));
  } catch {
    return true;
  }
}

/** The first tender refusal of a bill: nothing due, then the cash check, then the split check. */
function tenderErrorOf(tender: TenderState, due: ReturnType<typeof computeCounterAmountDue>, pricedTotal: number, hasExchange: boolean): string | null {
  const verdict = checkBillDue({
    billTotalRupees: due.billTotalRupees,
    tenderDueRupees: due.tenderDueRupees,
    pricedTotalRupees: pricedTotal,
    hasExchangeLines: hasExchange,
  });
  if (verdict.kind === 'refuse') return verdict.text;
  const cash = checkCashTender({
    paymentMethod: tender.paymentMethod,
    splitPayment: tender.splitPayment,
    quickCash: tender.quickCash,
    tenderDueRupees: due.tenderDueRupees,
    cashReceivedRupees: tender.cashReceivedRupees,
  });
  if (cash) return cash;
  if (tender.splitPayment && tender.paymentMethod !== 'CREDIT') {
    return checkSplitPayment(due.tenderDueRupees, readSplitParts(tender.splitCashRupees, tender.splitUpiRupees));
  }
  return null;
}

/** How the bill is paid and the save that closes it, below the bill's total. */
export function BillCheckoutPanels({ bill, invoiceKind }: BillCheckoutPanelsProps) {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const shopName = useAuthStore((s) => s.activeOrganizationName);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const modules = useAuthStore((s) => s.enabledModules);
  const { branchId } = useActiveBranch();
  const { toast } = useToast();
  const rules = useMemo(() => resolveShopCheckoutSettings(settings), [settings]);
  const template = useMemo(() => resolveShopInvoiceTemplate(shopName ?? '', settings, invoiceKind), [shopName, settings, invoiceKind]);
  const creditEnabled = isModuleEnabled(modules, 'shop_udhaar');

  const [tender, setTender] = useState<TenderState>(() => initialTenderState(storedQuickCash()));
  const [feedback, setFeedback] = useState<string | null>(null);

  const pricing = useMemo(
    () => priceCounterCart({ cart: bill.cart, invoiceKind, billTaxRatePercent: template.defaultTaxRatePercent, template }),
    [bill.cart, invoiceKind, template],
  );
  const due = computeCounterAmountDue({ totalRupees: pricing.totalRupees, cart: bill.cart });
  const hasExchange = bill.cart.some(isExchangeInCartLine);

  const changeTender = (next: TenderState) => {
    if (next.quickCash !== tender.quickCash) {
      try {
        window.localStorage.setItem(QUICK_CASH_STORAGE_KEY, String(next.quickCash));
      } catch {
        // A private window keeps the switch for this page only.
      }
    }
    setTender(next);
    setFeedback(null);
  };

  const singleBranch = branchId !== null && branchId !== BRANCH_ALL;
  const held = useHeldBills({ holdBillMaxMinutes: rules.holdBillMaxMinutes, enabled: orgId !== null });
  const customerFieldsError = () =>
    validateInvoiceCustomerFields({
      customerName: bill.customerName,
      customerPhone: bill.customerPhone,
      customerGstin: bill.customerGstin,
      invoiceKind,
      billingView: 'full',
      resolvedCustomerName: bill.selectedCustomer?.name ?? null,
      requireCustomerNameWhenPhone: rules.requireCustomerNameWhenPhone,
    });
  const submit = useSaleSubmit({
    orgId: () => orgId,
    invoiceKind: () => invoiceKind,
    editId: () => null,
    checks: () => ({
      singleBranch,
      cart: bill.cart,
      paymentMethod: tender.paymentMethod,
      creditModuleOn: creditEnabled,
      offer: 'settled',
      tenderError: tenderErrorOf(tender, due, pricing.totalRupees, hasExchange),
      customerFieldsError: customerFieldsError(),
      requireCustomerPhone: rules.requireCustomerPhone,
      customerName: bill.customerName,
      customerPhone: bill.customerPhone,
      collectCustomerAddress: rules.collectCustomerAddress,
      requireCustomerAddress: rules.requireCustomerAddress,
      billingAddress: null,
    }),
    submission: () => ({
      cart: bill.cart,
      customerId: bill.selectedCustomer?.id ?? null,
      customerName: bill.selectedCustomer?.name ?? bill.customerName,
      customerPhone: bill.customerPhone,
      customerGstin: invoiceKind === 'TAX' ? bill.customerGstin : null,
      invoiceKind,
      discountMode: 'rupees',
      discountValue: '',
      taxRate: template.defaultTaxRatePercent,
      defaultTaxIncluded: template.defaultTaxIncluded,
      paymentMethod: recordedPaymentMethod(tender),
      paidRupees: recordedPaidRupees(tender, due.tenderDueRupees) ?? null,
      splitPayments: recordedSplitPayments(tender, due.tenderDueRupees) ?? null,
      totalRupees: pricing.totalRupees,
      pricing,
    }),
    confirm: (text) => window.confirm(text),
    onSaved: () => {
      bill.resetBill();
      setTender((current) => ({ ...initialTenderState(current.quickCash), paymentMethod: current.paymentMethod === 'CREDIT' ? 'CASH' : current.paymentMethod }));
      setFeedback(null);
    },
    notify: (text, tone) => {
      if (tone === 'error') setFeedback(text);
      toast({ title: text, ...(tone === 'success' ? { variant: 'success' as const } : tone === 'error' ? { variant: 'destructive' as const } : {}) });
    },
  });

  const holdBill = async () => {
    const parked = await held.hold({
      cart: bill.cart,
      customerId: bill.selectedCustomer?.id ?? null,
      customerName: bill.selectedCustomer?.name ?? bill.customerName,
      customerPhone: bill.customerPhone,
      customerGstin: bill.customerGstin,
      choices: { taxRatePercent: template.defaultTaxRatePercent, taxIncluded: template.defaultTaxIncluded },
      customerFieldsError: customerFieldsError(),
    });
    if (parked) {
      bill.resetBill();
      submit.reset();
    }
  };
  const resumeBill = async (hold: HeldBill) => {
    if (bill.cart.length > 0 && !window.confirm(HOLD_TEXTS.resumeConfirm)) return;
    const resumed = await held.resume(hold.id);
    if (!resumed) return;
    const next = applyResumedHold(
      {
        cart: bill.cart,
        customerId: bill.selectedCustomer?.id ?? null,
        customerName: bill.customerName,
        customerPhone: bill.customerPhone,
        customerGstin: bill.customerGstin,
        salesBoyName: '',
        discountMode: 'rupees',
        discountRupees: '',
        discountPercent: '',
        taxRate: String(template.defaultTaxRatePercent),
        selectedOfferId: null,
        offerSelectionSettled: false,
      },
      resumed,
      mergeHeldLines,
    );
    bill.loadBill({ cart: next.cart, customerName: next.customerName, customerPhone: next.customerPhone, customerGstin: next.customerGstin });
  };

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
          <Button type="button" size="lg" disabled={submit.busy} onClick={() => void submit.save()}>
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
