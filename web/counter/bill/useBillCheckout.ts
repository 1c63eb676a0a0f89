'use client';

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { BRANCH_ALL } from '@/foundation/api';
import { isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useActiveBranch } from '@/foundation/shell';
import { useToast } from '@/foundation/ui';
import { isMembershipUpsellLine } from '@/customers/membership';
import { isExchangeInCartLine, computeCounterAmountDue, priceCounterCart, type CounterBillPricing, type InvoicePricing } from '@/counter/pricing';
import { resolveShopCheckoutSettings, resolveShopInvoiceTemplate, type ShopInvoiceTemplate } from '@/counter/settings';
import { linkedProfileName, validateInvoiceCustomerFields } from '@/counter/customer';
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
  type TenderState,
} from '@/counter/tender';
import { useSaleSubmit, type CourierState, type KitchenTicket, type SavedBill, type SendFetch, type UseSaleSubmit } from '@/counter/submit';
import { mergeLineIntoCart, type CartLine } from '@/counter/cart';
import { applyResumedHold, HOLD_TEXTS, useHeldBills, type HeldBill } from '@/counter/held';
import {
  buildQuoteBody,
  NO_BENEFIT_CHOICES,
  NO_STORE_DISCOUNT,
  storeDiscountInput,
  billTaxRateOf,
  submittedBenefits,
  useCheckoutChoices,
  useServerQuote,
  type CheckoutChoices,
  type StoreDiscountState,
} from '@/counter/checkout';
import type { CounterBillState } from './CounterBill';
import { useBillTerminal, type BillTerminal } from './useBillTerminal';
import { usePaymentQrAccount, type BillPaymentQr } from './PaymentQrAccountField';

const mergeHeldLines = (cart: readonly CartLine[], lines: readonly CartLine[]): CartLine[] =>
  lines.reduce<CartLine[]>((merged, line) => mergeLineIntoCart(merged, line), [...cart]);

function storedQuickCash(): boolean {
  try {
    return readQuickCash(window.localStorage.getItem(QUICK_CASH_STORAGE_KEY));
  } catch {
    return true;
  }
}

/** The first tender refusal of a bill: nothing due, then the cash check, then the split check. */
export function tenderErrorOf(tender: TenderState, due: ReturnType<typeof computeCounterAmountDue>, pricedTotal: number, hasExchange: boolean): string | null {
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

/** What a save hands to the page beside the saver's own record. */
export interface CheckoutSaved extends SavedBill {
  /** The print choice the save was asked with; undefined when it was not asked. */
  requestedPrint: boolean | undefined;
  /** The tender as it was at the save (for the receipt's cash lines). */
  tender: TenderState;
  tenderDueRupees: number;
  pricing: InvoicePricing;
  cart: CartLine[];
  customerName: string;
  customerPhone: string;
  customerGstin: string;
}

export interface UseBillCheckoutOptions {
  bill: CounterBillState;
  invoiceKind: 'TAX' | 'RETAIL';
  /** The invoice this page edits, else null. */
  editId?: string | null;
  /** The bill's sales staff. */
  staffId?: string | null;
  salesBoyName?: string | null;
  /** Refuses every save while billing is blocked (no single branch); undefined: only "All branches" blocks. */
  billingBlocked?: boolean;
  onSaved?: (saved: CheckoutSaved) => void;
  /** Prints the kitchen ticket of a bill saved with printing; answers a text to show, or null. */
  printKitchenTicket?: (ticket: KitchenTicket) => string | null;
  fetch?: SendFetch;
  /** The page's view: the counter view chooses the offer itself, the full view asks. */
  view?: 'counter' | 'full';
  /** A save waits for the cashier's offer choice; the page opens the offer dialog. */
  onOfferDialog?: (options: { print: boolean }) => void;
  /** The bill's courier shipment as the courier panel holds it; null without the panel. */
  courier?: CourierState | null;
  /** The billing address when the checkout collects one, else null. */
  billingAddress?: string | null;
  /** The restaurant table the bill is for, else null. */
  tableId?: string | null;
  /** The owner's bill date and sequence fields; null when the owner's panel is not shown. */
  ownerBillMetadata?: { billIssuedAt: string; billSequence: string } | null;
  /** The bill went on hold and the counter starts afresh: the page clears what it keeps itself. */
  onHeld?: () => void;
  /** A resumed hold names the bill's sales staff. */
  onResumeSalesStaff?: (name: string) => void;
}

export interface BillCheckout {
  tender: TenderState;
  /** Changes the tender at once, so a save in the same event sees it. */
  changeTender: (next: TenderState) => void;
  feedback: string | null;
  setFeedback: (text: string | null) => void;
  pricing: InvoicePricing;
  due: ReturnType<typeof computeCounterAmountDue>;
  template: ShopInvoiceTemplate;
  /** The store discount as typed; the pricing, the save and a hold all take it. */
  storeDiscount: StoreDiscountState;
  setStoreDiscount: (next: StoreDiscountState) => void;
  /** The full view's fallback tax rate as shown (the template's default until changed). */
  taxRateText: string;
  setTaxRateText: (next: string) => void;
  creditEnabled: boolean;
  singleBranch: boolean;
  submit: UseSaleSubmit;
  /** Saves with the print choice; the page decides what printing follows. */
  save: (options?: { print?: boolean }) => Promise<'saved' | 'refused' | 'ignored'>;
  held: ReturnType<typeof useHeldBills>;
  holdBill: () => Promise<void>;
  resumeBill: (hold: HeldBill) => Promise<void>;
  /** The offer, the customer's benefits and a membership sale on the bill. */
  choices: CheckoutChoices;
  /** A membership is sold on this bill: the customer's name is required. */
  membershipOnBill: boolean;
  /** Forgets the offer choice and the customer's benefits (a cancelled bill). */
  resetChoices: () => void;
  /** The card machine: what the page shows while it collects, and its cancel. */
  terminal: BillTerminal;
  /** The payment QR account the bill carries, and the staff member's choice of it. */
  paymentQr: BillPaymentQr;
}

/** The tender, save and hold of the bill on the counter, for the panels and the page's keys. */
export function useBillCheckout({
  bill,
  invoiceKind,
  editId = null,
  staffId = null,
  salesBoyName = null,
  billingBlocked,
  onSaved,
  printKitchenTicket,
  fetch,
  view = 'full',
  onOfferDialog,
  courier = null,
  billingAddress = null,
  tableId = null,
  ownerBillMetadata = null,
  onHeld,
  onResumeSalesStaff,
}: UseBillCheckoutOptions): BillCheckout {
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
  // The keys change the method and pay in one press: the save reads the tender from here.
  const tenderRef = useRef(tender);
  const [feedback, setFeedback] = useState<string | null>(null);
  const requestedPrint = useRef<boolean | undefined>(undefined);

  const [storeDiscount, setStoreDiscount] = useState<StoreDiscountState>(NO_STORE_DISCOUNT);
  // The fallback tax rate as typed; null until changed, when the template's default stands.
  const [typedTaxRate, setTaxRateText] = useState<string | null>(null);
  const taxRateText = typedTaxRate ?? (template.defaultTaxRatePercent > 0 ? String(template.defaultTaxRatePercent) : '');
  const billTaxRate = invoiceKind === 'TAX' ? billTaxRateOf(taxRateText) : null;
  const singleBranch = billingBlocked !== undefined ? !billingBlocked : branchId !== null && branchId !== BRANCH_ALL;
  const customerId = bill.selectedCustomer?.id ?? null;
  // A linked profile stored with only a mobile ("Walk-in") has no name of its own: the typed one stands.
  const billCustomerName = (bill.selectedCustomer ? linkedProfileName(bill.selectedCustomer.name) : null) ?? bill.customerName;
  const choices = useCheckoutChoices({
    orgId,
    enabled: singleBranch,
    view,
    cart: bill.cart,
    setCart: bill.setCart,
    customerId,
    customerName: billCustomerName,
    customerPhone: bill.customerPhone,
    enabledModules: modules,
    settings,
  });
  const { benefits } = choices.choices;
  const sale = choices.choices.membershipSale;
  const membershipSelling = choices.modules.membership && sale.mode !== 'off';
  const membershipFee = bill.cart.find(isMembershipUpsellLine)?.priceRupees ?? 0;
  const discountText = storeDiscount.discountMode === 'percent' ? storeDiscount.discountPercent : storeDiscount.discountRupees;

  // The cloud's quote values the points and the gift card; the counter's own pricing stands without it.
  const quoteBody = useMemo(
    () =>
      bill.cart.length > 0 && orgId !== null && singleBranch
        ? buildQuoteBody({
            cart: bill.cart,
            customerId,
            customerName: billCustomerName,
            customerPhone: bill.customerPhone,
            customerGstin: invoiceKind === 'TAX' ? bill.customerGstin : null,
            invoiceKind,
            discountMode: storeDiscount.discountMode,
            discountRupees: storeDiscountInput(storeDiscount).manualDiscountRupees,
            discountPercent: storeDiscountInput(storeDiscount).manualDiscountPercent,
            taxRatePercent: billTaxRate,
            taxIncluded: template.defaultTaxIncluded,
            paymentMethod: tender.paymentMethod,
            selectedOfferId: choices.offerChoice.selectedOfferId,
            skipOffer: choices.offerChoice.offerSelectionSettled && choices.offerChoice.selectedOfferId === null,
            loyaltyRedeemPoints: benefits.loyaltyRedeemPoints,
            walletPaymentRupees: benefits.walletPaymentRupees,
            giftCardCode: benefits.giftCardCode,
            membershipCheckout: membershipSelling && sale.mode !== 'off' ? { action: sale.mode, ...(sale.mode === 'enroll' ? { type: sale.type } : {}), feeRupees: membershipFee } : null,
          })
        : null,
    [bill, billCustomerName, orgId, singleBranch, customerId, invoiceKind, storeDiscount, template, billTaxRate, tender.paymentMethod, choices.offerChoice, benefits, membershipSelling, sale, membershipFee],
  );
  const quote = useServerQuote(orgId ? { orgId, branchId } : null, quoteBody);

  const basePricing = useMemo(
    () =>
      priceCounterCart({
        cart: bill.cart,
        invoiceKind,
        billTaxRatePercent: billTaxRate ?? 0,
        template,
        ...storeDiscountInput(storeDiscount),
        offer: choices.offerPreview,
        membership: choices.membershipPreview,
        membershipDiscountLabel: choices.membershipDiscountLabel,
        walletPaymentRupees: benefits.walletPaymentRupees,
      }),
    [bill.cart, invoiceKind, template, billTaxRate, storeDiscount, choices.offerPreview, choices.membershipPreview, choices.membershipDiscountLabel, benefits.walletPaymentRupees],
  );
  // The points' value is taken off only when the quote agrees with the bill: only then do the
  // points go with it, so a customer never pays less and keeps the points too.
  const quotedDue = computeCounterAmountDue({ totalRupees: basePricing.totalRupees, cart: bill.cart, quote, walletPaymentRupees: benefits.walletPaymentRupees });
  const due = quotedDue.fromQuote || !quote ? quotedDue : computeCounterAmountDue({ totalRupees: basePricing.totalRupees, cart: bill.cart, walletPaymentRupees: benefits.walletPaymentRupees });
  const pricing = useMemo(() => {
    if (!due.fromQuote || due.loyaltyRedeemValueRupees <= 0) return basePricing;
    const withPoints: CounterBillPricing = { ...basePricing, loyaltyRedeemedPoints: benefits.loyaltyRedeemPoints, loyaltyRedeemValueRupees: due.loyaltyRedeemValueRupees };
    if (due.walletPaymentRupees > 0) withPoints.walletPaymentRupees = due.walletPaymentRupees;
    else delete withPoints.walletPaymentRupees;
    return withPoints;
  }, [basePricing, due.fromQuote, due.loyaltyRedeemValueRupees, due.walletPaymentRupees, benefits.loyaltyRedeemPoints]);
  const hasExchange = bill.cart.some(isExchangeInCartLine);

  const { restoreOfferChoice, setChoices } = choices;
  /** A fresh bill starts with no offer decided and none of the customer's benefits. */
  const resetChoices = useCallback(() => {
    restoreOfferChoice([], { selectedOfferId: null, offerSelectionSettled: false });
    setChoices({ ...NO_BENEFIT_CHOICES });
  }, [restoreOfferChoice, setChoices]);

  const changeTender = useCallback((next: TenderState) => {
    if (next.quickCash !== tenderRef.current.quickCash) {
      try {
        window.localStorage.setItem(QUICK_CASH_STORAGE_KEY, String(next.quickCash));
      } catch {
        // A private window keeps the switch for this page only.
      }
    }
    tenderRef.current = next;
    setTender(next);
    setFeedback(null);
  }, []);

  const terminal = useBillTerminal({
    terminalConfig: template.paymentTerminal,
    tender: () => tenderRef.current,
    tenderDueRupees: () => due.tenderDueRupees,
    changeKeys: [bill.cart, tender.paymentMethod, tender.splitPayment, tender.splitOtherMethod, storeDiscount, billTaxRate, template.defaultTaxIncluded, choices.offerChoice.selectedOfferId, choices.offerChoice.offerSelectionSettled],
  });

  const paymentQr = usePaymentQrAccount({ orgId, staffId, branchId });

  const held = useHeldBills({ holdBillMaxMinutes: rules.holdBillMaxMinutes, enabled: orgId !== null });
  const customerFieldsError = () =>
    validateInvoiceCustomerFields({
      customerName: bill.customerName,
      customerPhone: bill.customerPhone,
      customerGstin: bill.customerGstin,
      invoiceKind,
      billingView: 'full',
      resolvedCustomerName: billCustomerName,
      membershipOnBill: membershipSelling,
      requireCustomerNameWhenPhone: rules.requireCustomerNameWhenPhone,
    });
  const submit = useSaleSubmit({
    orgId: () => orgId,
    invoiceKind: () => invoiceKind,
    editId: () => editId,
    checks: () => ({
      singleBranch,
      cart: bill.cart,
      paymentMethod: tenderRef.current.paymentMethod,
      creditModuleOn: creditEnabled,
      membership: membershipSelling
        ? {
            selling: true,
            customerPicked: customerId !== null,
            phone: bill.customerPhone,
            cardRequired: choices.cardSettings.required,
            cardNumber: choices.choices.membershipCardNumber,
          }
        : null,
      offer: choices.offerStatus,
      tenderError: tenderErrorOf(tenderRef.current, due, pricing.totalRupees, hasExchange),
      customerFieldsError: customerFieldsError(),
      requireCustomerPhone: rules.requireCustomerPhone,
      customerName: bill.customerName,
      customerPhone: bill.customerPhone,
      collectCustomerAddress: rules.collectCustomerAddress,
      requireCustomerAddress: rules.requireCustomerAddress,
      billingAddress,
      courier,
    }),
    submission: () => ({
      cart: bill.cart,
      customerId: bill.selectedCustomer?.id ?? null,
      customerName: billCustomerName,
      customerPhone: bill.customerPhone,
      customerGstin: invoiceKind === 'TAX' ? bill.customerGstin : null,
      invoiceKind,
      discountMode: storeDiscount.discountMode,
      discountValue: discountText,
      taxRate: billTaxRate ?? 0,
      defaultTaxIncluded: template.defaultTaxIncluded,
      paymentMethod: recordedPaymentMethod(tenderRef.current),
      selectedOfferId: choices.offerChoice.selectedOfferId,
      paymentQr: paymentQr.billFields,
      benefits: submittedBenefits(benefits, due.fromQuote),
      membership:
        membershipSelling && sale.mode !== 'off'
          ? {
              action: sale.mode,
              type: sale.type,
              feeRupees: membershipFee,
              cardNumber: choices.choices.membershipCardNumber,
              ready: choices.membershipProblem === null,
            }
          : null,
      paidRupees: recordedPaidRupees(tenderRef.current, due.tenderDueRupees) ?? null,
      splitPayments: recordedSplitPayments(tenderRef.current, due.tenderDueRupees) ?? null,
      totalRupees: pricing.totalRupees,
      quotedBillTotalRupees: due.fromQuote ? due.billTotalRupees : null,
      pricing,
      staffId,
      salesBoyName,
      billingAddress,
      courier,
      tableId,
      billIssuedAt: ownerBillMetadata?.billIssuedAt ?? null,
      billSequence: ownerBillMetadata?.billSequence ?? null,
    }),
    collectCard: terminal.collectCard,
    confirm: (text) => window.confirm(text),
    onAction: (action) => {
      if (action === 'offer-dialog') onOfferDialog?.({ print: requestedPrint.current !== false });
    },
    onSaved: (saved) => {
      const atSave = tenderRef.current;
      onSaved?.({
        ...saved,
        requestedPrint: requestedPrint.current,
        tender: atSave,
        tenderDueRupees: due.tenderDueRupees,
        pricing,
        cart: bill.cart,
        customerName: billCustomerName,
        customerPhone: bill.customerPhone,
        customerGstin: bill.customerGstin,
      });
      bill.resetBill();
      setStoreDiscount(NO_STORE_DISCOUNT);
      setTaxRateText(null);
      resetChoices();
      changeTender({ ...initialTenderState(atSave.quickCash), paymentMethod: atSave.paymentMethod === 'CREDIT' ? 'CASH' : atSave.paymentMethod });
    },
    notify: (text, tone) => {
      if (tone === 'error') setFeedback(text);
      toast({ title: text, ...(tone === 'success' ? { variant: 'success' as const } : tone === 'error' ? { variant: 'destructive' as const } : {}) });
    },
    ...(printKitchenTicket ? { printKitchenTicket } : {}),
    ...(fetch ? { fetch } : {}),
  });

  // The bill's draft carries the identifier this bill is saved under.
  const identifyDraft = bill.identifyDraft;
  const clientIdOfBill = submit.clientId;
  useEffect(() => {
    identifyDraft?.(clientIdOfBill);
  }, [identifyDraft, clientIdOfBill]);
  const restoredClientId = bill.restoredClientId;
  const adoptClientId = submit.adopt;
  useEffect(() => {
    if (restoredClientId) adoptClientId(restoredClientId);
  }, [restoredClientId, adoptClientId]);

  const save = useCallback(
    (options: { print?: boolean } = {}) => {
      if (submit.busy) return Promise.resolve('ignored' as const);
      requestedPrint.current = options.print;
      return submit.save(options);
    },
    [submit],
  );

  const holdBill = async () => {
    const parked = await held.hold({
      cart: bill.cart,
      customerId: bill.selectedCustomer?.id ?? null,
      customerName: billCustomerName,
      customerPhone: bill.customerPhone,
      customerGstin: bill.customerGstin,
      salesBoyName,
      choices: {
        taxRatePercent: billTaxRate ?? 0,
        taxIncluded: template.defaultTaxIncluded,
        discountMode: storeDiscount.discountMode,
        discountRupees: storeDiscount.discountRupees,
        discountPercent: storeDiscount.discountPercent,
        selectedOfferId: choices.offerChoice.selectedOfferId,
        offerSelectionSettled: choices.offerChoice.offerSelectionSettled,
      },
      customerFieldsError: customerFieldsError(),
    });
    if (parked) {
      bill.resetBill();
      setStoreDiscount(NO_STORE_DISCOUNT);
      setTaxRateText(null);
      resetChoices();
      submit.reset();
      onHeld?.();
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
        salesBoyName: salesBoyName ?? '',
        discountMode: storeDiscount.discountMode,
        discountRupees: storeDiscount.discountRupees,
        discountPercent: storeDiscount.discountPercent,
        taxRate: taxRateText,
        selectedOfferId: choices.offerChoice.selectedOfferId,
        offerSelectionSettled: choices.offerChoice.offerSelectionSettled,
      },
      resumed,
      mergeHeldLines,
    );
    bill.loadBill({
      cart: next.cart,
      customerId: next.customerId,
      customerName: next.customerName,
      customerPhone: next.customerPhone,
      customerGstin: next.customerGstin,
    });
    choices.restoreOfferChoice(next.cart, { selectedOfferId: next.selectedOfferId, offerSelectionSettled: next.offerSelectionSettled });
    setStoreDiscount({
      discountMode: next.discountMode === 'percent' ? 'percent' : 'rupees',
      discountRupees: next.discountRupees,
      discountPercent: next.discountPercent,
    });
    if (next.taxRate !== taxRateText) setTaxRateText(next.taxRate);
    if (next.salesBoyName !== (salesBoyName ?? '')) onResumeSalesStaff?.(next.salesBoyName);
  };

  return { membershipOnBill: membershipSelling, tender, changeTender, feedback, setFeedback, pricing, due, template, storeDiscount, setStoreDiscount, taxRateText, setTaxRateText, creditEnabled, singleBranch, submit, save, held, holdBill, resumeBill, choices, resetChoices, terminal, paymentQr };
}
