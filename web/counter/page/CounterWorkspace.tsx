'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { apiFetch, queryKeys } from '@/foundation/api';
import { subscribeBranchChanged } from '@/foundation/branch';
import { formatRupees } from '@/foundation/format';
import { round2, subtractAmount, sumAmounts } from '@/foundation/money';
import { canManageOrg, getDeliveryTrackingSettings, isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShortcutPreferences } from '@/foundation/shortcuts';
import { Button, Card, CardContent, Dialog, DialogContent, DialogDescription, DialogTitle, Label, Switch, Textarea, useToast } from '@/foundation/ui';
import {
  buildReceiptDocument,
  ensureInvoiceStyles,
  preloadReceiptAssets,
  useShopInvoicePrint,
  type CashTenderInput,
} from '@/printing';
import { cartSaleLinesTotalQty, formatCartTotalQtyLabel, replaceExchangeLine, type CartLine } from '@/counter/cart';
import { buildDraftInvoice, normalizePaymentMethod, writeLastCompletedBillId, type DraftInvoiceInput, type PaymentMethod, type ShopInvoice } from '@/counter/invoice';
import type { SavedSale } from '@/counter/submit';
import {
  buildSavedInvoice,
  COURIER_ADDRESS_MAX,
  CourierPanel,
  EMPTY_COURIER_STATE,
  editingBillBanner,
  fetchBillNumberPreview,
  forgetBillNumberPreviews,
  KITCHEN_TICKET_CLOSE_MS,
  loadReopenedBill,
  OwnerBillMetadataPanel,
  printKitchenTicket,
  showsOwnerBillMetadata,
  type CourierState,
  type KitchenTicket,
  type SendFetch,
} from '@/counter/submit';
import { useCashierMode } from '@/counter/cashier';
import { canHold, HeldBillsPanel } from '@/counter/held';
import { chooseTenderMethod, computeCashTender, refillSplitForDue, setSplitPayment, SplitTenderFields, TerminalWaiting, type TenderState } from '@/counter/tender';
import { NO_STORE_DISCOUNT, StoreDiscountPresets } from '@/counter/checkout';
import { CounterExchange, EditExchangeLineDialog } from '@/counter/returns/CounterExchange';
import { recordSavedExchange, resendWaitingExchanges } from '@/counter/returns/exchangeFollowUp';
import { resolveInvoiceAdminPolicy, resolveShopCheckoutSettings } from '@/counter/settings';
import { PaymentQrAccountField, useBillCheckout, type CheckoutSaved, type CounterBillState } from '../bill';
import type { BillingView } from './billingView';
import type { BillingBranch } from './branchRule';
import { benefitRows, choiceDiscountRows, discountOf } from './billSummary';
import { CheckoutChoicesPanel } from './CheckoutChoicesPanel';
import { CashReceivedDialog } from './CashReceivedDialog';
import { CheckoutPane } from './CheckoutPane';
import { counterShortcutOf, type CounterShortcut } from './counterShortcuts';
import { LiveBillPreview, useLivePreviewAsideVisible } from './LiveBillPreview';
import { COUNTER_PAGE_TEXTS } from './pageTexts';
import { SalesStaffField, readBillingStaff, salesStaffName, type SalesStaff } from './SalesStaffField';
import { SavedBillBanner } from './SavedBillBanner';

/** The bill just saved, kept for the banner until "Next bill". */
export interface CounterSavedBill {
  sale: SavedSale;
  invoice: ShopInvoice;
  cashTender: CashTenderInput | null;
}

export interface CounterPageSlots {
  tools: HTMLElement | null;
  /** Beside the scan box: the counter's exchange. */
  exchange?: HTMLElement | null;
  banner: HTMLElement | null;
  preview: HTMLElement | null;
}

/** The bill's restaurant table as the page's table picker edits it; null is a takeaway. */
export interface CounterTableField {
  tableId: string | null;
  onChange: (tableId: string | null) => void;
  disabled: boolean;
}

export interface CounterWorkspaceProps {
  bill: CounterBillState;
  invoiceKind: 'TAX' | 'RETAIL';
  view: BillingView;
  onViewChange: (view: BillingView) => void;
  editId: string | null;
  duplicateId: string | null;
  branch: BillingBranch;
  scanRef: RefObject<HTMLInputElement | null>;
  checkoutOpen: boolean;
  onCheckoutOpenChange: (open: boolean) => void;
  slots: CounterPageSlots;
  /** The live preview is shown beside the bill. */
  previewShown: boolean;
  /** WhatsApp and PDF buttons of the saved bill. */
  renderShare?: (saved: CounterSavedBill) => ReactNode;
  /** A restaurant's table picker for a new bill; nothing is shown without it. */
  renderTablePicker?: (field: CounterTableField) => ReactNode;
  onOpenInvoice: (saved: CounterSavedBill) => void;
  onReturn: (saved: CounterSavedBill) => void;
  /** The returned line whose quantity and credit are being edited, else null. */
  editingExchangeLine?: CartLine | null;
  onEditingExchangeLineChange?: (line: CartLine | null) => void;
  /** Whether a membership is sold on the bill, for the customer form beside it. */
  onMembershipOnBillChange?: (on: boolean) => void;
  fetch?: SendFetch;
}

const METHOD_OF: Partial<Record<CounterShortcut, PaymentMethod>> = {
  payment_cash: 'CASH',
  payment_upi: 'UPI',
  payment_card: 'CARD',
  payment_bank: 'BANK',
};

/** The clock the kitchen-ticket pause reads (read in events, never while rendering). */
const nowMs = () => Date.now();

function cashTenderOf(saved: CheckoutSaved): CashTenderInput | null {
  const { tender } = saved;
  if (tender.paymentMethod !== 'CASH' || tender.splitPayment || tender.quickCash) return null;
  return computeCashTender(tender.cashReceivedRupees, saved.tenderDueRupees);
}

/** The owner's bill date and sequence as typed; the date as loaded for an edit, to tell a change. */
interface OwnerBillFields {
  billIssuedAt: string;
  billSequence: string;
  loadedIssuedAt: string;
}

const NO_OWNER_BILL_FIELDS: OwnerBillFields = { billIssuedAt: '', billSequence: '', loadedIssuedAt: '' };

function hasEntries(bill: CounterBillState): boolean {
  return bill.cart.length > 0 || bill.customerName.trim() !== '' || bill.customerPhone.trim() !== '' || bill.customerGstin.trim() !== '';
}

/** Everything of the page that works on the bill: tender, saves, keys, preview, banner and header tools. */
export function CounterWorkspace(props: CounterWorkspaceProps) {
  const { bill, invoiceKind, view, branch, scanRef, slots } = props;
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const cashierName = useAuthStore((s) => s.user?.name ?? null);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const role = useAuthStore((s) => s.role);
  const modules = useAuthStore((s) => s.enabledModules);
  const cashierMode = useCashierMode().active;
  const { toast } = useToast();
  const shortcuts = useShortcutPreferences();
  const queryClient = useQueryClient();
  const rules = useMemo(() => resolveShopCheckoutSettings(settings), [settings]);

  // Courier shipping with the deliveries module and courier tracking switched on in its settings.
  const delivery = useMemo(() => getDeliveryTrackingSettings(settings), [settings]);
  const courierShown = isModuleEnabled(modules, 'deliveries') && delivery.courierTrackingEnabled;
  const [courier, setCourier] = useState<CourierState>(EMPTY_COURIER_STATE);
  const [billingAddress, setBillingAddress] = useState('');
  const [tableId, setTableId] = useState<string | null>(null);
  // The owner's own bill date and sequence: the owner (not in cashier mode), with the policy on.
  const ownerPanelShown = showsOwnerBillMetadata({
    canManageOrg: canManageOrg(role),
    allowCustomDateAndSequence: resolveInvoiceAdminPolicy(settings).allowCustomDateAndSequence,
    cashierMode,
  });
  const [ownerFields, setOwnerFields] = useState<OwnerBillFields>(NO_OWNER_BILL_FIELDS);

  const [staff, setStaff] = useState<SalesStaff>({ staffId: null, typedName: '' });
  const staffList = useQuery({
    queryKey: ['shop', 'billing-staff', orgId],
    queryFn: async () => readBillingStaff(await apiFetch('/api/v1/shop/billing-staff')),
    enabled: orgId !== null && view === 'full',
    staleTime: 60_000,
  });
  const staffName = salesStaffName(staff, staffList.data ?? []);
  /** What the page keeps of a bill beside the bill itself: sales staff, courier, owner's fields. */
  const clearBillExtras = useCallback(() => {
    setStaff({ staffId: null, typedName: '' });
    setCourier(EMPTY_COURIER_STATE);
    setBillingAddress('');
    setTableId(null);
    setOwnerFields(NO_OWNER_BILL_FIELDS);
  }, []);
  // Another branch starts the bill afresh (the bill does so itself); what the page keeps beside it goes too.
  useEffect(() => subscribeBranchChanged(clearBillExtras), [clearBillExtras]);
  const [lastSaved, setLastSaved] = useState<CounterSavedBill | null>(null);
  const [cashDialog, setCashDialog] = useState(false);
  const [previewOpen, setPreviewOpen] = useState(false);
  const [editingNumber, setEditingNumber] = useState<string | null>(null);
  const kitchenUntil = useRef(0);
  // A save that waits for the cashier's offer choice resumes with the options it was asked with.
  const [offerDialogRequest, setOfferDialogRequest] = useState(0);
  const waitingOffer = useRef<{ print: boolean } | null>(null);
  const resumeAfterOffer = useRef<{ print: boolean } | null>(null);

  const { printInvoice, printing, PrintLayer } = useShopInvoicePrint({
    invoice: lastSaved?.invoice ?? null,
    invoiceKind,
    cashTender: lastSaved?.cashTender ?? null,
  });

  const onSaved = (saved: CheckoutSaved) => {
    const invoice = buildSavedInvoice({
      sale: saved.sale,
      orgName,
      cashierName,
      customerName: saved.customerName || null,
      customerPhone: saved.customerPhone || null,
      customerGstin: saved.customerGstin || null,
      salesBoyName: staffName,
      paymentMethod: saved.body.paymentMethod,
      invoiceKind,
      pricing: saved.pricing,
      cart: saved.cart,
    });
    if (!saved.edit && orgId) {
      const billStaff = staff.staffId ? { id: staff.staffId, name: staffName ?? '' } : null;
      void recordSavedExchange(orgId, { sale: saved.sale, body: saved.body, cart: saved.cart, staff: billStaff }).then((linked) => {
        if (linked.status === 'refused') toast({ title: linked.message, variant: 'destructive' });
        if (linked.status === 'none') return;
        const shop = queryKeys.modules.shop;
        for (const key of [shop.returns(orgId), shop.invoices(orgId)]) void queryClient.invalidateQueries({ queryKey: [...key.slice(0, 4)] });
      });
    }
    const cashTender = cashTenderOf(saved);
    const kept: CounterSavedBill = { sale: saved.sale, invoice, cashTender };
    setLastSaved(kept);
    if (saved.sale.id) writeLastCompletedBillId(String(saved.sale.id));
    forgetBillNumberPreviews();
    void queryClient.invalidateQueries({ queryKey: ['shop', 'bill-counter'] });
    setCashDialog(false);
    props.onCheckoutOpenChange(false);
    clearBillExtras();
    setEditingNumber(null);
    const print = view === 'counter' ? saved.requestedPrint === true : saved.requestedPrint !== false;
    if (print) void printInvoice({ invoice, cashTender });
  };

  const editing = editingNumber !== null;
  const checkout = useBillCheckout({
    bill,
    invoiceKind,
    editId: editing ? props.editId : null,
    staffId: staff.staffId,
    salesBoyName: staffName,
    billingBlocked: branch.actionBlock !== null,
    onSaved,
    printKitchenTicket: (ticket: KitchenTicket) => {
      kitchenUntil.current = nowMs() + KITCHEN_TICKET_CLOSE_MS;
      return printKitchenTicket(ticket);
    },
    ...(props.fetch ? { fetch: props.fetch } : {}),
    view,
    onOfferDialog: (options) => {
      waitingOffer.current = options;
      setCashDialog(false);
      props.onCheckoutOpenChange(true);
      setOfferDialogRequest((n) => n + 1);
    },
    courier: courierShown ? courier : null,
    billingAddress: rules.collectCustomerAddress ? billingAddress : null,
    tableId: props.renderTablePicker ? tableId : null,
    // An edit's date goes with it only when the owner changed it from the bill's own.
    ownerBillMetadata: ownerPanelShown
      ? {
          billIssuedAt: editing && ownerFields.billIssuedAt === ownerFields.loadedIssuedAt ? '' : ownerFields.billIssuedAt,
          billSequence: editing ? '' : ownerFields.billSequence,
        }
      : null,
    onHeld: () => clearBillExtras(),
    onResumeSalesStaff: (name) => {
      // A held bill keeps the name only: the listed member of that name, else the name as typed.
      const listed = (staffList.data ?? []).filter((member) => member.name === name);
      setStaff(listed.length === 1 ? { staffId: listed[0]!.id, typedName: '' } : { staffId: null, typedName: name });
    },
  });
  const { tender, changeTender, due, pricing, template } = checkout;
  const { onMembershipOnBillChange } = props;
  useEffect(() => onMembershipOnBillChange?.(checkout.membershipOnBill), [checkout.membershipOnBill, onMembershipOnBillChange]);
  const runSave = (options: { print: boolean }) => checkout.save(options);
  const offerStatus = checkout.choices.offerStatus;
  const saveBill = checkout.save;
  // The confirmed choice asks the offers again; the save goes on once they answered.
  useEffect(() => {
    const waiting = resumeAfterOffer.current;
    if (!waiting || offerStatus !== 'settled') return;
    resumeAfterOffer.current = null;
    void saveBill(waiting);
  }, [offerStatus, saveBill]);

  // Exchanges of earlier bills that could not be recorded then are sent again.
  useEffect(() => {
    if (orgId) void resendWaitingExchanges(orgId).catch(() => undefined);
  }, [orgId]);

  // A duplicate or an edit fills the bill once, from the stored bill.
  const reopened = useRef(false);
  const latestCheckout = useRef(checkout);
  useLayoutEffect(() => {
    latestCheckout.current = checkout;
  });
  useEffect(() => {
    if (reopened.current || !orgId) return;
    const mode = props.editId ? 'edit' : props.duplicateId ? 'duplicate' : null;
    const id = props.editId ?? props.duplicateId;
    if (!mode || !id) return;
    reopened.current = true;
    void loadReopenedBill({ mode, id, invoiceKind }).then((outcome) => {
      if (!outcome.ok) {
        toast({ title: outcome.message, variant: 'destructive' });
        return;
      }
      const { bill: stored } = outcome;
      bill.loadBill({
        cart: stored.cart,
        customerId: stored.customerId,
        customerName: stored.customerName,
        customerPhone: stored.customerPhone,
        customerGstin: stored.customerGstin,
      });
      setStaff({ staffId: stored.staffId, typedName: stored.staffId ? '' : stored.salesBoyName });
      // The bill's own discount, tax rate and way of paying come back with its lines.
      const form = latestCheckout.current;
      form.setStoreDiscount({
        ...NO_STORE_DISCOUNT,
        discountMode: stored.discountMode,
        ...(stored.discountMode === 'percent' ? { discountPercent: stored.discountValue } : { discountRupees: stored.discountValue }),
      });
      if (stored.taxRate !== '') form.setTaxRateText(stored.taxRate);
      form.changeTender(chooseTenderMethod(form.tender, normalizePaymentMethod(stored.paymentMethod)));
      if (mode === 'edit') {
        setEditingNumber(stored.billNumber ?? '');
        const issuedAt = stored.billIssuedAt ?? '';
        setOwnerFields({ billIssuedAt: issuedAt, billSequence: '', loadedIssuedAt: issuedAt });
      }
      toast({ title: outcome.title, description: outcome.description });
    });
  }, [bill, invoiceKind, orgId, props.duplicateId, props.editId, toast]);

  const warnBlocked = useCallback(() => {
    if (!branch.actionBlock) return false;
    checkout.setFeedback(branch.actionBlock);
    toast({ title: branch.actionBlock, variant: 'destructive' });
    return true;
  }, [branch.actionBlock, checkout, toast]);

  const save = (options: { print: boolean }) => {
    if (warnBlocked()) return;
    void runSave(options);
  };
  const payWith = (method: PaymentMethod) => {
    if (bill.cart.length === 0 || warnBlocked()) return;
    const next = tender.splitPayment ? tender : chooseTenderMethod(tender, method);
    changeTender(next);
    if (method === 'CASH' && view === 'counter' && !next.quickCash && !next.splitPayment) {
      setCashDialog(true);
      return;
    }
    void runSave({ print: true });
  };
  const cancelBill = () => {
    if (hasEntries(bill) && !window.confirm(COUNTER_PAGE_TEXTS.cancelConfirm)) return;
    bill.resetBill();
    checkout.setStoreDiscount(NO_STORE_DISCOUNT);
    checkout.resetChoices();
    checkout.submit.reset();
    clearBillExtras();
    props.onCheckoutOpenChange(false);
    toast({ title: COUNTER_PAGE_TEXTS.billCancelled });
  };

  // The page's keys, after the scanner wedge (which listens first) has had its say.
  type KeyHandlers = { run: (id: CounterShortcut) => void; context: () => Parameters<typeof counterShortcutOf>[1] };
  const latest = useRef<KeyHandlers | null>(null);
  const handlers: KeyHandlers = {
    run: (id: CounterShortcut) => {
      const method = METHOD_OF[id];
      if (method) {
        changeTender(chooseTenderMethod(tender, method));
        return;
      }
      switch (id) {
        case 'leave_scan':
          scanRef.current?.blur();
          return;
        case 'save_bill':
        case 'save_no_print':
          save({ print: false });
          return;
        case 'clear_scan':
          bill.clearScan();
          return;
        case 'focus_scan':
          scanRef.current?.focus({ preventScroll: true });
          return;
        case 'hold_bill':
          if (!warnBlocked()) void checkout.holdBill();
          return;
        case 'clear_cart':
          bill.setCart([]);
          return;
        case 'full_invoice':
          props.onViewChange('full');
          return;
        case 'pay_card':
          payWith('CARD');
          return;
        case 'pay_cash':
          payWith('CASH');
          return;
        case 'pay_upi':
          payWith('UPI');
          return;
        default:
          return;
      }
    },
    context: () => ({
      matches: shortcuts.matches,
      scanInput: scanRef.current,
      view,
      splitPayment: tender.splitPayment,
      cartEmpty: bill.cart.length === 0,
      kitchenTicketPrinting: nowMs() < kitchenUntil.current,
    }),
  };
  useLayoutEffect(() => {
    latest.current = handlers;
  });
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const current = latest.current;
      if (event.defaultPrevented || !current) return;
      const id = counterShortcutOf(event, current.context());
      if (!id) return;
      // Escape stays with an open dialog; the page only clears its scan text.
      if (id !== 'clear_scan') event.preventDefault();
      current.run(id);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  // The first receipt of the day prints as fast as the next: styles, logo and QR codes are ready.
  const warm = view === 'counter' || props.previewShown;
  useEffect(() => {
    if (!warm || !orgName) return;
    ensureInvoiceStyles();
    try {
      const blank = buildDraftInvoice({ orgName, cart: [], invoiceKind });
      void preloadReceiptAssets(buildReceiptDocument({ invoice: blank, template, orgSettings: settings })).catch(() => undefined);
    } catch {
      // Warming up is a courtesy: the print itself loads whatever is missing.
    }
  }, [warm, orgName, invoiceKind, template, settings]);

  const choiceRows = choiceDiscountRows(pricing);
  // "Discount" is what is left once the offer and the member's discount have their own rows.
  const discount = Math.max(0, round2(subtractAmount(discountOf(pricing), sumAmounts(choiceRows.map((row) => row.rupees)))));
  const benefitLines = benefitRows(pricing, due);
  const choicesPanel = (
    <>
      <CheckoutChoicesPanel
        checkout={{ choices: checkout.choices, due, template }}
        view={view}
        offerDialogRequest={offerDialogRequest}
        onOfferConfirmed={() => {
          const waiting = waitingOffer.current;
          waitingOffer.current = null;
          resumeAfterOffer.current = waiting;
        }}
        onProblem={(text) => {
          checkout.setFeedback(text);
          toast({ title: text, variant: 'destructive' });
        }}
      />
      <PaymentQrAccountField paymentQr={checkout.paymentQr} />
    </>
  );

  // The coming bill number, for the preview.
  const comingNumber = useQuery({
    queryKey: ['shop', 'bill-counter', orgId, invoiceKind, staff.staffId],
    queryFn: () => fetchBillNumberPreview({ invoiceKind, staffId: staff.staffId }),
    enabled: orgId !== null && branch.actionBlock === null && (props.previewShown || previewOpen),
    staleTime: 30_000,
  });
  // The preview beside the bill only while the screen is wide enough to show it.
  const previewBeside = useLivePreviewAsideVisible() && props.previewShown;
  const previewCustomerName = bill.selectedCustomer?.name ?? bill.customerName;
  const draftInput = useMemo<DraftInvoiceInput>(
    () => ({
      orgName,
      cashierName,
      customerName: previewCustomerName,
      customerPhone: bill.customerPhone,
      customerGstin: invoiceKind === 'TAX' ? bill.customerGstin : null,
      salesBoyName: staffName,
      paymentMethod: tender.paymentMethod,
      cart: bill.cart,
      billNumber: comingNumber.data ?? null,
      invoiceKind,
      pricing,
    }),
    [orgName, cashierName, previewCustomerName, bill.customerPhone, bill.customerGstin, bill.cart, invoiceKind, staffName, tender.paymentMethod, comingNumber.data, pricing],
  );
  const preview = <LiveBillPreview input={draftInput} template={template} settings={settings} invoiceKind={invoiceKind} />;

  const empty = bill.cart.length === 0;
  const busy = checkout.submit.busy;
  const shownTender: TenderState = refillSplitForDue(tender, due.tenderDueRupees);
  const pieces = formatCartTotalQtyLabel(cartSaleLinesTotalQty(bill.cart));
  const refund = due.tenderDueRupees < -0.004;
  const hint = (id: string) => shortcuts.hint(id);

  const tools = (
    <>
      <Button type="button" variant="outline" size="sm" onClick={() => setPreviewOpen(true)} className={props.previewShown ? '2xl:hidden' : undefined}>
        {COUNTER_PAGE_TEXTS.previewBill}
      </Button>
      <HeldBillsPanel
        summaries={checkout.held.summaries}
        holdPending={checkout.held.holdPending}
        holdBillMaxLabel={checkout.held.holdBillMaxLabel}
        onResume={(hold) => void checkout.resumeBill(hold)}
        onDiscard={(hold) => void checkout.held.discard(hold.id)}
      />
    </>
  );

  const banner = (
    <>
      {editingNumber !== null && editingNumber !== '' ? (
        <p role="status" className="rounded-md border border-sky-300 bg-sky-50 px-3 py-2 text-sm text-sky-950">
          {editingBillBanner(editingNumber)}
        </p>
      ) : null}
      {lastSaved ? (
        <SavedBillBanner
          billNumber={String(lastSaved.sale.billNumber ?? lastSaved.invoice.billNumber ?? '')}
          printing={printing}
          onNextBill={() => {
            setLastSaved(null);
            bill.resetBill();
            clearBillExtras();
          }}
          onPrint={() => void printInvoice({ invoice: lastSaved.invoice, cashTender: lastSaved.cashTender })}
          onReturn={() => props.onReturn(lastSaved)}
          onOpenInvoice={() => props.onOpenInvoice(lastSaved)}
          share={props.renderShare?.(lastSaved)}
        />
      ) : null}
    </>
  );

  const feedback = checkout.feedback ? (
    <p role="alert" className="text-sm text-destructive" data-testid="checkout-feedback">
      {checkout.feedback}
    </p>
  ) : null;

  // An edit keeps the table its bill was saved for: the picker is for new bills.
  const tablePicker =
    props.renderTablePicker && !editing && !props.editId
      ? props.renderTablePicker({
          tableId,
          onChange: (next) => {
            setTableId(next);
            checkout.setFeedback(null);
          },
          disabled: busy,
        })
      : null;

  const exchange = (
    <CounterExchange bill={bill} invoiceKind={invoiceKind} tenderDueRupees={due.tenderDueRupees} rules={rules} scanInputRef={scanRef} />
  );
  const editingLine = props.editingExchangeLine ?? null;

  return (
    <>
      {slots.tools ? createPortal(tools, slots.tools) : null}
      {slots.exchange ? createPortal(exchange, slots.exchange) : null}
      {editingLine ? (
        <EditExchangeLineDialog
          line={editingLine}
          onClose={() => props.onEditingExchangeLineChange?.(null)}
          onSave={(edited) => {
            const change = replaceExchangeLine(bill.cart, edited);
            if (!change.ok) return change.message;
            bill.setCart(change.cart);
            props.onEditingExchangeLineChange?.(null);
            return null;
          }}
        />
      ) : null}
      {slots.banner ? createPortal(banner, slots.banner) : null}
      {slots.preview && previewBeside ? createPortal(preview, slots.preview) : null}
      {view === 'counter' ? (
        <Card>
          <CardContent className="grid gap-3 p-4">
            {tablePicker}
            {choicesPanel}
            <StoreDiscountPresets
              state={checkout.storeDiscount}
              onChange={checkout.setStoreDiscount}
              appliedRupees={pricing.manualDiscountRupees ?? 0}
              template={template}
            />
            <dl className="grid gap-1 text-sm">
              <div className="flex justify-between">
                <dt className="text-muted-foreground">Subtotal</dt>
                <dd className="tabular-nums">{formatRupees(pricing.subtotalRupees)}</dd>
              </div>
              {discount > 0 ? (
                <div className="flex justify-between">
                  <dt className="text-muted-foreground">Discount</dt>
                  <dd className="tabular-nums">{formatRupees(-discount)}</dd>
                </div>
              ) : null}
              {choiceRows.map((row) => (
                <div key={row.label} className="flex justify-between">
                  <dt className="text-muted-foreground">{row.label}</dt>
                  <dd className="tabular-nums">{formatRupees(-row.rupees)}</dd>
                </div>
              ))}
              {pricing.gstRupees > 0.004 ? (
                <div className="flex justify-between">
                  <dt className="text-muted-foreground">GST</dt>
                  <dd className="tabular-nums">{formatRupees(pricing.gstRupees)}</dd>
                </div>
              ) : null}
              {[...benefitLines.beforeTotal, ...benefitLines.afterTotal].map((row) => (
                <div key={row.label} className="flex justify-between">
                  <dt className="text-muted-foreground">{row.label}</dt>
                  <dd className="tabular-nums">{formatRupees(-row.rupees)}</dd>
                </div>
              ))}
              <div className="flex items-baseline justify-between border-t pt-2 text-base font-semibold">
                <dt>
                  {refund ? 'Refund' : 'Payable'} <span className="text-xs font-normal text-muted-foreground">{pieces}</span>
                </dt>
                <dd className="text-xl tabular-nums" data-testid="counter-payable">
                  {formatRupees(Math.abs(due.tenderDueRupees))}
                </dd>
              </div>
            </dl>
            <div className="flex flex-wrap items-center gap-4 text-sm">
              <label className="flex items-center gap-2">
                <Switch checked={tender.quickCash} onCheckedChange={(quickCash) => changeTender({ ...tender, quickCash })} aria-label={COUNTER_PAGE_TEXTS.quickCash} />
                {COUNTER_PAGE_TEXTS.quickCash}
              </label>
              <label className="flex items-center gap-2">
                <Switch
                  checked={tender.splitPayment}
                  onCheckedChange={(on) => changeTender(setSplitPayment(tender, on, due.tenderDueRupees))}
                  aria-label="Split payment"
                />
                Split payment
              </label>
            </div>
            {tender.splitPayment ? (
              // The method buttons and the split switch are the counter's own, above and below.
              <section aria-label="Payment">
                <SplitTenderFields state={shownTender} onChange={changeTender} tenderDueRupees={due.tenderDueRupees} template={template} />
              </section>
            ) : null}
            <div role="group" aria-label="Pay" className="grid grid-cols-3 gap-2">
              {(
                [
                  ['CASH', 'Cash', 'pay_cash'],
                  ['UPI', 'UPI', 'pay_upi'],
                  ['CARD', 'Card', 'pay_card'],
                ] as const
              ).map(([method, label, id]) => (
                <Button
                  key={method}
                  type="button"
                  size="lg"
                  variant={tender.paymentMethod === method ? 'default' : 'outline'}
                  aria-pressed={tender.paymentMethod === method}
                  data-method={method}
                  disabled={busy || empty}
                  onClick={() => payWith(method)}
                  className="flex-col gap-0"
                >
                  <span>{label}</span>
                  {hint(id) ? <span className="text-[10px] font-normal opacity-70">{hint(id)}</span> : null}
                </Button>
              ))}
            </div>
            {checkout.terminal.collecting ? <TerminalWaiting hint={checkout.terminal.hint} onCancel={checkout.terminal.cancel} /> : null}
            {feedback}
            <div className="grid grid-cols-2 gap-2">
              <Button
                type="button"
                variant="outline"
                disabled={checkout.held.holdPending || busy || !canHold({ cart: bill.cart, singleBranch: checkout.singleBranch, editing: editingNumber !== null })}
                onClick={() => void checkout.holdBill()}
              >
                {COUNTER_PAGE_TEXTS.hold}
              </Button>
              <Button type="button" variant="secondary" disabled={busy || empty} onClick={() => save({ print: false })}>
                {COUNTER_PAGE_TEXTS.saveWithoutPrint}
              </Button>
            </div>
          </CardContent>
        </Card>
      ) : (
        <>
          <Card>
            <CardContent className="grid gap-3 p-4">
              {tablePicker}
              <SalesStaffField value={staff} onChange={setStaff} />
              {rules.collectCustomerAddress && !(courierShown && courier.enabled) ? (
                // With shipping on, the courier panel's shared field is this same address.
                <div className="grid gap-1">
                  <Label htmlFor="billing-address">Billing address</Label>
                  <Textarea
                    id="billing-address"
                    maxLength={COURIER_ADDRESS_MAX}
                    placeholder="Street, city, PIN (optional unless required in settings)"
                    value={billingAddress}
                    onChange={(event) => {
                      setBillingAddress(event.target.value);
                      checkout.setFeedback(null);
                    }}
                  />
                </div>
              ) : null}
              {courierShown ? (
                <CourierPanel
                  courier={courier}
                  onCourierChange={(next) => {
                    setCourier(next);
                    checkout.setFeedback(null);
                  }}
                  sharesBillingAddress={rules.collectCustomerAddress}
                  billingAddress={billingAddress}
                  onBillingAddressChange={setBillingAddress}
                  presets={{ deliveryServices: delivery.deliveryServices, orderSources: delivery.orderSources, couriers: delivery.courierServices }}
                />
              ) : null}
              {ownerPanelShown ? (
                <OwnerBillMetadataPanel
                  billIssuedAt={ownerFields.billIssuedAt}
                  onBillIssuedAtChange={(value) => setOwnerFields((fields) => ({ ...fields, billIssuedAt: value }))}
                  showSequence={!editing}
                  billSequence={ownerFields.billSequence}
                  onBillSequenceChange={(value) => setOwnerFields((fields) => ({ ...fields, billSequence: value }))}
                />
              ) : null}
            </CardContent>
          </Card>
          <Card className="sticky bottom-0 z-10">
            <CardContent className="grid gap-2 p-4">
              <div className="flex items-baseline justify-between">
                <span className="text-sm text-muted-foreground">{pieces}</span>
                <span className="text-xl font-semibold tabular-nums" data-testid="full-total">
                  {formatRupees(due.billTotalRupees)}
                </span>
              </div>
              {feedback}
              <Button type="button" size="lg" disabled={empty} onClick={() => props.onCheckoutOpenChange(true)}>
                {COUNTER_PAGE_TEXTS.checkout}
              </Button>
            </CardContent>
          </Card>
          <CheckoutPane
            open={props.checkoutOpen}
            onClose={() => props.onCheckoutOpenChange(false)}
            pricing={pricing}
            due={due}
            template={template}
            tender={shownTender}
            onTenderChange={changeTender}
            storeDiscount={checkout.storeDiscount}
            onStoreDiscountChange={checkout.setStoreDiscount}
            invoiceKind={invoiceKind}
            taxRateText={checkout.taxRateText}
            onTaxRateChange={checkout.setTaxRateText}
            creditEnabled={checkout.creditEnabled}
            feedback={checkout.feedback}
            terminal={checkout.terminal}
            busy={busy}
            onCancelBill={cancelBill}
            onSaveOnly={() => save({ print: false })}
            onSaveAndPrint={() => save({ print: true })}
            choices={choicesPanel}
          />
        </>
      )}
      <CashReceivedDialog
        open={cashDialog}
        tender={shownTender}
        onTenderChange={changeTender}
        billTotalRupees={due.billTotalRupees}
        tenderDueRupees={due.tenderDueRupees}
        template={template}
        feedback={checkout.feedback}
        busy={busy}
        onCancel={() => setCashDialog(false)}
        onPrint={() => save({ print: true })}
      />
      <Dialog open={previewOpen} onOpenChange={setPreviewOpen}>
        <DialogContent className="max-h-[92vh] max-w-md overflow-y-auto">
          <DialogTitle>{COUNTER_PAGE_TEXTS.billPreview}</DialogTitle>
          <DialogDescription>{COUNTER_PAGE_TEXTS.billPreviewDescription}</DialogDescription>
          <div className="flex justify-center">{previewOpen ? preview : null}</div>
        </DialogContent>
      </Dialog>
      <PrintLayer />
    </>
  );
}
