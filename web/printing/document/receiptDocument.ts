import { orgTimezone } from '@/foundation/format';
import { apportionWholeRupees, isAmountPresent, round2, subtractAmount, sumAmounts, toDecimal, toNumber, type AmountInput } from '@/foundation/money';
import {
  formatInvoiceMoney,
  formatLineDiscountHint,
  resolveInvoiceLineAllocations,
  shouldShowLineDiscountHints,
  storeDiscountModeOf,
  type InvoicePricing,
} from '@/counter/pricing';
import type { ShopInvoice, ShopInvoiceItem } from '@/counter/invoice';
import { DRAFT_BILL_NUMBER } from '@/counter/invoice';
import { isValidUpiVpa } from '@/counter/payment';
import { DEFAULT_UPI_QR_LABEL, parseShopOrgSettings, type ShopInvoiceTemplate } from '@/counter/settings';
import { membershipDiscountTotalsLabel } from '@/customers/membership';
import { formatOffHint } from '@/inventory/pricing';
import { variantSubtitleForInvoice } from '@/inventory/variants';
import {
  giftCardPaidRupees,
  receiptAmountDueRupees,
  receiptBillTotalRupees,
  receiptLinePayAmounts,
  reconciledReceiptPricing,
  walletPaidRupees,
  invoiceUpiPayAmountRupees,
} from './billAmounts';
import { resolveLayoutProfile, type ReceiptLayoutProfile } from './paperLayout';
import { buildUpiUri } from '@/counter/payment';
import {
  aggregateGstByRateFromTaxLines,
  billNumberToBarcodeValue,
  ensureReceiptTermsIncludeEoe,
  hasMultipleGstRates,
  receiptGstComponentLabel,
  resolveBillBarcodeSeriesDigit,
} from './receiptTexts';

export type ReceiptDocumentKind = 'TAX_INVOICE' | 'CREDIT_NOTE' | 'EXCHANGE_INVOICE';

export interface ReceiptMetaRow {
  label: string;
  value: string;
}

export interface ReceiptLineItem {
  name: string;
  subtitle: string | null;
  hsnSac: string | null;
  discountHint: string | null;
  qty: string;
  rate: string;
  gstRatePercent: number | null;
  amount: string;
}

export interface ReceiptTotalRow {
  label: string;
  value: string;
  bold?: boolean;
  className?: string;
}

export interface ReceiptUpiQr {
  uri: string;
  label: string;
  sizePx: number;
  vpa: string;
  amountText: string;
}

export interface ReceiptCashTender {
  received: string;
  change: string;
  changeLabel: 'Change' | 'Balance due';
}

/** What the cashier counted at the till for a cash bill. */
export interface CashTenderInput {
  receivedRupees: number;
  changeRupees?: number | null;
  balanceDueRupees?: number | null;
}

/** One bill laid out for every paper: every amount is already text. */
export interface ReceiptDocument {
  layout: ReceiptLayoutProfile;
  documentKind: ReceiptDocumentKind;
  documentTitle: string;
  documentNumberLabel: string;
  displayName: string;
  headerTitle: string;
  duplicateCopy: boolean;
  showLogo: boolean;
  logoUrl: string | null;
  gstin: string | null;
  address: string | null;
  contactLine: string | null;
  headerBillNumber: string;
  billNumber: string;
  originalBillNumber: string | null;
  metaRows: ReceiptMetaRow[];
  customerIsMember: boolean;
  membershipLabel: string | null;
  lineItems: ReceiptLineItem[];
  replacementItems: ReceiptLineItem[];
  replacementTotalQty: string | null;
  totalQty: string;
  totals: ReceiptTotalRow[];
  returnBlock: ReceiptTotalRow[] | null;
  itemQtyLabel: string;
  termsText: string;
  largeFooterPaymentQr: boolean;
  upiQr: ReceiptUpiQr | null;
  irnQr: { value: string; irn: string | null } | null;
  barcode: { value: string; displayNumber: string; heightPx: number } | null;
  footerText: string;
  cashTender: ReceiptCashTender | null;
  isReturnDoc: boolean;
  lineUnitPriceColumnLabel: 'MRP' | 'Rate';
  fmt: (amount: number) => string;
}

export interface BuildReceiptDocumentInput {
  invoice: ShopInvoice;
  template: ShopInvoiceTemplate;
  cashTender?: CashTenderInput | null;
  duplicateCopy?: boolean;
  layout?: ReceiptLayoutProfile;
  printMarginMm?: number;
  orgSettings?: unknown;
  /** The shop's time zone; the printed time never follows the counter PC's own clock zone. */
  timeZone?: string | null;
}

/** A minus sign, not a hyphen, before amounts taken off. */
export const RECEIPT_MINUS = '\u2212 ';

function abs(value: AmountInput): number {
  return Math.abs(toNumber(value));
}

function text(value: string | null | undefined): string | null {
  const trimmed = value?.trim();
  return trimmed ? trimmed : null;
}

function qtyText(qty: number): string {
  if (Math.abs(qty - Math.round(qty)) < 0.0005) return String(Math.round(qty));
  return toDecimal(qty).toDecimalPlaces(3).toString();
}

function words(value: string): string {
  return value.replace(/_/g, ' ');
}

function formatCreatedAt(iso: string, timeZone: string): string | null {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return null;
  return date.toLocaleString('en-IN', {
    timeZone,
    day: '2-digit',
    month: 'short',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
    hour12: true,
  });
}

interface Amounts {
  pricing: InvoicePricing;
  catalogMode: boolean;
  gross: number;
  afterCatalog: number;
  catalogDiscount: number;
  discount: number;
  storeDiscount: number;
  manualDiscount: number;
  offer: number;
  membership: number;
  loyalty: number;
  wallet: number;
  giftCards: number;
  gst: number;
  igst: number;
  cgst: number;
  sgst: number;
  interState: boolean;
  taxable: number;
  roundOff: number;
  total: number;
  amountDue: number;
  linePay: number[];
}

function readAmounts(invoice: ShopInvoice): Amounts {
  const pricing = reconciledReceiptPricing(invoice);
  const linePay = receiptLinePayAmounts(invoice, pricing);
  const linesSum = round2(sumAmounts(invoice.items.map((item) => toDecimal(item.qty).times(item.priceRupees))));
  const catalogDiscount = pricing.catalogDiscountRupees ?? 0;
  const gst = pricing.gstRupees ?? Number(invoice.gstPaise || 0) / 100;
  const igst = pricing.igstRupees ?? 0;
  const interState = pricing.supplyType === 'INTER' || igst > 0;
  const cgst = interState ? 0 : (pricing.cgstRupees ?? round2(gst / 2));
  const afterCatalog = pricing.afterCatalogDiscountRupees ?? pricing.subtotalRupees ?? linesSum;
  return {
    pricing,
    catalogMode: catalogDiscount > 0,
    gross: pricing.subtotalBeforeDiscountRupees ?? linesSum,
    afterCatalog,
    catalogDiscount,
    discount: pricing.discountRupees ?? 0,
    storeDiscount: pricing.storeDiscountRupees ?? pricing.manualDiscountRupees ?? 0,
    manualDiscount: pricing.manualDiscountRupees ?? 0,
    offer: pricing.offerDiscountRupees ?? 0,
    membership: pricing.membershipDiscountRupees ?? 0,
    loyalty: pricing.loyaltyRedeemValueRupees ?? 0,
    wallet: walletPaidRupees(pricing),
    giftCards: giftCardPaidRupees(pricing),
    gst,
    igst,
    cgst,
    sgst: interState ? 0 : (pricing.sgstRupees ?? round2(subtractAmount(gst, cgst))),
    interState,
    taxable: pricing.taxableRupees ?? round2(subtractAmount(afterCatalog, pricing.discountRupees ?? 0)),
    roundOff: pricing.roundOffRupees ?? 0,
    total: receiptBillTotalRupees(invoice, pricing),
    amountDue: receiptAmountDueRupees(invoice, pricing),
    linePay,
  };
}

function isMember(invoice: ShopInvoice): boolean {
  return invoice.customerIsMember === true || Boolean(invoice.pricing.membershipSnapshot);
}

function membershipName(invoice: ShopInvoice): string | null {
  return text(invoice.membershipLabel) ?? text(invoice.pricing.membershipSnapshot?.name);
}

function paymentText(invoice: ShopInvoice): string {
  const parts = Array.isArray(invoice.pricing.splitPayments) ? invoice.pricing.splitPayments : [];
  const split = parts.flatMap((part) => {
    if (part === null || typeof part !== 'object') return [];
    const record = part as Record<string, unknown>;
    if (typeof record.method !== 'string') return [];
    const amount = Number(record.amountRupees);
    return [`${words(record.method)} \u20b9${toDecimal(Number.isFinite(amount) ? amount : 0).toFixed(2)}`];
  });
  return split.length ? split.join(' + ') : words(invoice.paymentMethod);
}

function metaRows(invoice: ShopInvoice, template: ShopInvoiceTemplate, isTaxBill: boolean, timeZone: string): ReceiptMetaRow[] {
  const rows: ReceiptMetaRow[] = [];
  const push = (label: string, value: string | null | undefined, shown = true) => {
    const clean = text(value);
    if (shown && clean) rows.push({ label, value: clean });
  };
  push('Date', formatCreatedAt(invoice.createdAt, timeZone));
  const name = text(invoice.customerName) ?? 'Walk-in';
  const membership = membershipName(invoice);
  push('Customer', isMember(invoice) ? ['MEMBER', membership, name].filter(Boolean).join(' \u00b7 ') : name);
  push('Phone', invoice.customerPhone, template.showCustomerPhone);
  push('Customer GSTIN', invoice.customerGstin, template.showCustomerGstin);
  if (isTaxBill) {
    push('Place of supply', invoice.pricing.placeOfSupply);
    if (text(invoice.customerGstin)) {
      push('Seller state code', template.gstin?.trim().slice(0, 2));
      push('Reverse charge', 'No');
    }
    push('IRN', invoice.einvoice?.irn);
    push('Ack No.', invoice.einvoice?.ackNo);
  }
  push('Sales', invoice.salesBoyName, template.showSalesStaff);
  push('Payment', paymentText(invoice), template.showPaymentMethod);
  push('Cashier', invoice.cashierName, template.showCashier);
  return rows;
}

function itemSubtitle(item: ShopInvoiceItem, name: string, showSize: boolean): string | null {
  const subtitle = text(variantSubtitleForInvoice(item, showSize));
  return subtitle && subtitle.toLowerCase() !== name.toLowerCase() ? subtitle : null;
}

function lineItems(invoice: ShopInvoice, template: ShopInvoiceTemplate, amounts: Amounts, retail: boolean, creditNote: boolean) {
  const { pricing } = amounts;
  const fmt = (value: number) => formatInvoiceMoney(value, template);
  const mode = storeDiscountModeOf(pricing);
  const allocations = creditNote
    ? null
    : resolveInvoiceLineAllocations(invoice.items, {
        enabled: shouldShowLineDiscountHints(pricing, mode, amounts.offer, amounts.catalogDiscount),
        discountRupees: amounts.discount,
        mode,
        storeDiscountRupees: amounts.storeDiscount,
        storedLineDiscountRupees: pricing.lineDiscountRupees ?? null,
      });
  const membershipApplies = isAmountPresent(amounts.membership);
  const membershipRow = membershipDiscountTotalsLabel({
    membershipDiscountLabel: pricing.membershipDiscountLabel,
    membershipName: pricing.membershipSnapshot?.name,
  });
  const lineAmounts: number[] = [];
  const lines = invoice.items.map((item, index): ReceiptLineItem => {
    const name = item.name.replace(/\s+/g, ' ').trim();
    const gross = round2(toDecimal(item.qty).times(item.priceRupees));
    const pay = amounts.linePay[index] ?? gross;
    const catalogLine = pricing.catalogLineDiscountRupees?.[index] ?? 0;
    let rate: number;
    let amount: number;
    let hint: string | null = null;
    if (amounts.catalogMode || catalogLine > 0) {
      rate = item.priceRupees;
      hint = formatOffHint(catalogLine);
      amount = pay;
    } else {
      const allocation = allocations?.[index];
      // A line priced with its tax pays what its tax line says, even when that happens to be its gross.
      const priced = pricing.taxLines?.length === invoice.items.length;
      const payDiffers = abs(subtractAmount(pay, gross)) > 0.004;
      const allocated = allocation !== undefined && allocation.discountRupees > 0.004;
      amount = payDiffers || priced ? pay : allocated ? allocation.discountedLineRupees : gross;
      rate = payDiffers || allocated ? item.priceRupees : item.qty ? round2(toDecimal(pay).dividedBy(item.qty)) : item.priceRupees;
      if (allocated) {
        hint =
          membershipApplies && text(pricing.membershipDiscountLabel)
            ? (text(pricing.membershipDiscountLabel) as string)
            : formatLineDiscountHint(
                {
                  qty: item.qty,
                  discountRupees: allocation.discountRupees,
                  priceRupees: item.priceRupees,
                  discountedUnitRupees: allocation.discountedUnitRupees,
                },
                template,
              );
      } else if (payDiffers && membershipApplies) {
        hint = membershipRow;
      }
    }
    if (template.lineUnitPriceColumnLabel === 'MRP' && (item.listPriceRupees ?? 0) > 0) rate = item.listPriceRupees as number;
    const taxLine = pricing.taxLines?.[index];
    lineAmounts.push(amount);
    return {
      name,
      subtitle: itemSubtitle(item, name, template.showLineSize),
      hsnSac: text(item.hsnSac),
      discountHint: hint,
      qty: qtyText(item.qty),
      rate: fmt(rate),
      // A bill priced at one rate keeps no tax lines: each of its lines carries that rate.
      gstRatePercent: retail ? null : lineRate(taxLine?.taxRatePercent ?? (pricing.taxLines?.length ? 0 : pricing.taxRatePercent)),
      amount: fmt(amount),
    };
  });
  if (template.useDecimalPlaces !== false) return lines;
  // In whole rupees the line amounts are rounded together, so they add up to their printed sum.
  const printed = apportionWholeRupees(lineAmounts);
  return lines.map((line, index) => ({ ...line, amount: fmt(printed[index] ?? 0) }));
}

function lineRate(rate: number | undefined): number | null {
  return typeof rate === 'number' && rate > 0 ? rate : null;
}

function replacementLines(items: readonly ShopInvoiceItem[], template: ShopInvoiceTemplate): ReceiptLineItem[] {
  const fmt = (value: number) => formatInvoiceMoney(value, template);
  return items.map((item) => {
    const name = item.name.replace(/\s+/g, ' ').trim();
    const list = item.listPriceRupees ?? 0;
    return {
      name,
      subtitle: itemSubtitle(item, name, template.showLineSize),
      hsnSac: text(item.hsnSac),
      discountHint: null,
      qty: qtyText(item.qty),
      rate: fmt(list - item.priceRupees > 0.004 ? list : item.priceRupees),
      gstRatePercent: null,
      amount: fmt(round2(toDecimal(item.qty).times(item.priceRupees))),
    };
  });
}

function offerName(pricing: InvoicePricing): string {
  const name = text(pricing.appliedOffers?.[0]?.name);
  return name ? ` (${name})` : '';
}

function taxRows(amounts: Amounts, template: ShopInvoiceTemplate, retail: boolean): ReceiptTotalRow[] {
  if (retail || !(amounts.gst > 0)) return [];
  const fmt = (value: number) => formatInvoiceMoney(value, template);
  const { pricing } = amounts;
  const included = pricing.taxIncluded === true;
  const parts: { label: string; amount: number }[] = [];
  const groups = aggregateGstByRateFromTaxLines(pricing.taxLines);
  const single = !hasMultipleGstRates(pricing.taxLines);
  const rate = pricing.taxRatePercent ?? 0;
  if (groups.length) {
    for (const group of groups) {
      if (amounts.interState) {
        parts.push({
          label: receiptGstComponentLabel('IGST', group.ratePercent, included, single),
          amount: group.igstRupees > 0.004 ? group.igstRupees : group.gstRupees,
        });
        continue;
      }
      if (group.cgstRupees > 0.004) parts.push({ label: receiptGstComponentLabel('CGST', group.ratePercent, included, single), amount: group.cgstRupees });
      if (group.sgstRupees > 0.004) parts.push({ label: receiptGstComponentLabel('SGST', group.ratePercent, included, single), amount: group.sgstRupees });
    }
  } else if (rate > 0) {
    if (amounts.interState) {
      parts.push({ label: receiptGstComponentLabel('IGST', rate, included, true), amount: amounts.igst > 0.004 ? amounts.igst : amounts.gst });
    } else {
      parts.push({ label: receiptGstComponentLabel('CGST', rate, included, true), amount: amounts.cgst });
      parts.push({ label: receiptGstComponentLabel('SGST', rate, included, true), amount: amounts.sgst });
    }
  } else {
    parts.push({ label: included ? 'GST incl.' : 'GST', amount: amounts.gst });
  }
  let taxable = amounts.taxable;
  let printed = parts.map((part) => part.amount);
  if (template.useDecimalPlaces === false) {
    // In whole rupees the taxable value and the tax are rounded together, then the tax
    // columns within the tax so printed, so each group adds up to what it makes.
    const [wholeTaxable = 0, wholeTax = 0] = apportionWholeRupees([taxable, sumAmounts(printed).toNumber()]);
    taxable = wholeTaxable;
    printed = apportionWholeRupees(printed, wholeTax);
  }
  return [{ label: 'Taxable value', value: fmt(taxable) }, ...parts.map((part, index) => ({ label: part.label, value: fmt(printed[index] ?? 0) }))];
}

function discountRows(amounts: Amounts, template: ShopInvoiceTemplate): ReceiptTotalRow[] {
  const minus = (value: number) => `${RECEIPT_MINUS}${formatInvoiceMoney(value, template)}`;
  const { pricing } = amounts;
  const membershipLabel = membershipDiscountTotalsLabel({
    membershipDiscountLabel: pricing.membershipDiscountLabel,
    membershipName: pricing.membershipSnapshot?.name,
  });
  const rows: ReceiptTotalRow[] = [];
  const present = (value: number) => value > 0.004;
  if (amounts.catalogMode) {
    if (present(amounts.offer)) rows.push({ label: `Less Offer${offerName(pricing)}`, value: minus(amounts.offer) });
    if (present(amounts.membership)) rows.push({ label: membershipLabel, value: minus(amounts.membership) });
    if (present(amounts.storeDiscount)) rows.push({ label: 'Store discount', value: minus(amounts.storeDiscount) });
    return rows;
  }
  if (present(amounts.membership)) rows.push({ label: membershipLabel, value: minus(amounts.membership) });
  if (present(amounts.offer)) rows.push({ label: `Offer${offerName(pricing)}`, value: minus(amounts.offer) });
  const extra = present(amounts.storeDiscount) ? amounts.storeDiscount : amounts.manualDiscount;
  if (present(extra)) {
    const percent = pricing.manualDiscountPercent ?? (storeDiscountModeOf(pricing) === 'percent' ? pricing.discountPercent : 0);
    rows.push({ label: percent > 0 ? `Extra discount (${percent}%)` : 'Extra discount', value: minus(extra) });
  }
  if (!rows.length && present(amounts.discount)) rows.push({ label: 'Discount', value: minus(amounts.discount) });
  return rows;
}

function totalRows(amounts: Amounts, template: ShopInvoiceTemplate, retail: boolean): ReceiptTotalRow[] {
  const fmt = (value: number) => formatInvoiceMoney(value, template);
  const minus = (value: number) => `${RECEIPT_MINUS}${fmt(value)}`;
  const rows: ReceiptTotalRow[] = [];
  if (template.showSubtotal) {
    if (amounts.catalogMode) {
      rows.push({ label: 'Gross total', value: fmt(amounts.gross) });
      rows.push({ label: 'Discount Amt.', value: minus(amounts.catalogDiscount) });
      rows.push({ label: 'Subtotal', value: fmt(amounts.afterCatalog) });
    } else {
      rows.push({ label: 'Subtotal', value: fmt(amounts.gross) });
    }
  }
  const discounts = discountRows(amounts, template);
  const taxes = taxRows(amounts, template, retail);
  if (amounts.pricing.discountBasis === 'total') rows.push(...taxes, ...discounts);
  else rows.push(...discounts, ...taxes);
  if (template.useDecimalPlaces && amounts.roundOff < -0.004) rows.push({ label: 'Round off', value: minus(abs(amounts.roundOff)) });
  if (amounts.loyalty > 0.004) {
    const points = amounts.pricing.loyaltyRedeemedPoints;
    rows.push({ label: points ? `Loyalty (${points} pts)` : 'Loyalty', value: minus(amounts.loyalty) });
  }
  rows.push({ label: 'Total', value: fmt(amounts.total), bold: true, className: 'invoice-total' });
  const prepaid = amounts.wallet > 0.004 || amounts.giftCards > 0.004;
  if (amounts.wallet > 0.004) rows.push({ label: 'Wallet', value: minus(amounts.wallet) });
  if (amounts.giftCards > 0.004) rows.push({ label: 'Gift card', value: minus(amounts.giftCards) });
  if (prepaid) rows.push({ label: 'Amount due', value: fmt(amounts.amountDue), bold: true, className: 'invoice-amount-due' });
  return rows;
}

function returnRows(invoice: ShopInvoice, amounts: Amounts, template: ShopInvoiceTemplate, totalQty: string): ReceiptTotalRow[] | null {
  const meta = invoice.returnMeta;
  if (!meta) return null;
  const fmt = (value: number) => formatInvoiceMoney(value, template);
  const exchange = invoice.documentKind === 'EXCHANGE_INVOICE';
  const rows: ReceiptTotalRow[] = [
    { label: 'Total qty', value: totalQty },
    { label: 'Return value', value: fmt(meta.returnValueRupees) },
  ];
  if (meta.exchangeValueRupees > 0) rows.push({ label: 'Items total', value: fmt(meta.exchangeValueRupees) });
  if (meta.refundRupees > 0) rows.push({ label: 'Refund / credit', value: fmt(meta.refundRupees) });
  if (meta.additionalPaidRupees > 0 && !exchange && abs(subtractAmount(meta.additionalPaidRupees, amounts.total)) > 0.02) {
    rows.push({ label: 'Additional paid', value: fmt(meta.additionalPaidRupees) });
  }
  const net = exchange && meta.exchangeValueRupees > 0 ? round2(subtractAmount(meta.exchangeValueRupees, meta.returnValueRupees)) : amounts.total;
  rows.push({ label: text(meta.netLabel) ?? 'Net amount', value: fmt(net), bold: true });
  rows.push({ label: 'Settlement', value: text(meta.refundMethod) ? words(meta.refundMethod as string) : paymentText(invoice) });
  const reason = (invoice as ShopInvoice & { returnReason?: string | null }).returnReason;
  if (text(reason)) rows.push({ label: 'Reason', value: words(reason as string).toLowerCase() });
  return rows;
}

function cashTenderRows(invoice: ShopInvoice, tender: CashTenderInput | null | undefined, template: ShopInvoiceTemplate): ReceiptCashTender | null {
  if (!tender || invoice.paymentMethod !== 'CASH') return null;
  const balance = tender.balanceDueRupees ?? 0;
  const change = tender.changeRupees ?? 0;
  if (balance <= 0.005 && change <= 0.005) return null;
  const fmt = (value: number) => formatInvoiceMoney(value, template);
  return balance > 0.005
    ? { received: fmt(tender.receivedRupees), change: fmt(balance), changeLabel: 'Balance due' }
    : { received: fmt(tender.receivedRupees), change: fmt(change), changeLabel: 'Change' };
}

function upiQr(invoice: ShopInvoice, template: ShopInvoiceTemplate, large: boolean, creditNote: boolean): ReceiptUpiQr | null {
  const vpa = text(invoice.upiVpa ?? invoice.pricing.upiVpa);
  if (creditNote || !vpa || !isValidUpiVpa(vpa) || invoice.showUpiQr === false) return null;
  const amount = invoiceUpiPayAmountRupees(invoice);
  return {
    uri: buildUpiUri({
      vpa,
      payeeName: text(invoice.upiPayeeName) ?? text(invoice.orgName),
      amountRupees: amount,
      note: invoice.billNumber,
    }),
    label: text(invoice.upiQrLabel) ?? DEFAULT_UPI_QR_LABEL,
    sizePx: large ? 128 : 96,
    vpa,
    amountText: formatInvoiceMoney(amount, template),
  };
}

function totalQuantity(items: readonly ShopInvoiceItem[]): string {
  return qtyText(items.reduce((sum, item) => toDecimal(sum).plus(abs(item.qty)).toNumber(), 0));
}

/** Lays out one bill for the preview, the printed receipt and the PDF. */
export function buildReceiptDocument(input: BuildReceiptDocumentInput): ReceiptDocument {
  const { invoice, template } = input;
  const layout = input.layout ?? resolveLayoutProfile(template.paperSize, input.printMarginMm ?? template.printMarginMm);
  const documentKind: ReceiptDocumentKind = invoice.documentKind ?? 'TAX_INVOICE';
  const retail = invoice.invoiceKind === 'RETAIL';
  const creditNote = documentKind === 'CREDIT_NOTE';
  const isReturnDoc = documentKind !== 'TAX_INVOICE';
  const isTaxBill = invoice.invoiceKind === 'TAX' || documentKind === 'TAX_INVOICE';
  const amounts = readAmounts(invoice);
  const fmt = (amount: number) => formatInvoiceMoney(amount, template);
  const shop = parseShopOrgSettings(input.orgSettings);
  const large = shop.largeUpiQrOnReceipt === true;
  const totalQty = totalQuantity(invoice.items);
  const replacements = invoice.replacementItems ?? [];
  const billNumber = invoice.billNumber;
  const contact = [text(template.phone), text(template.email)].filter(Boolean).join(' \u00b7 ');

  return {
    layout,
    documentKind,
    documentTitle:
      documentKind === 'CREDIT_NOTE'
        ? 'Credit Note'
        : documentKind === 'EXCHANGE_INVOICE'
          ? 'Exchange Invoice'
          : retail
            ? 'Retail Bill \u00b7 Bill of Supply'
            : template.headerTitle,
    documentNumberLabel: documentKind === 'CREDIT_NOTE' ? 'Return' : documentKind === 'EXCHANGE_INVOICE' ? 'Exchange' : retail ? 'NO.' : 'Bill #',
    displayName: template.displayName,
    headerTitle: template.headerTitle,
    duplicateCopy: input.duplicateCopy === true,
    showLogo: template.showLogo && Boolean(template.logoUrl),
    logoUrl: template.logoUrl,
    gstin: retail ? null : text(template.gstin),
    address: text(template.address),
    contactLine: contact || null,
    headerBillNumber: billNumber,
    billNumber,
    originalBillNumber: text(invoice.originalBillNumber),
    metaRows: metaRows(invoice, template, isTaxBill, orgTimezone(input.timeZone)),
    customerIsMember: isMember(invoice),
    membershipLabel: membershipName(invoice),
    lineItems: lineItems(invoice, template, amounts, retail, creditNote),
    replacementItems: replacementLines(replacements, template),
    replacementTotalQty: replacements.length ? totalQuantity(replacements) : null,
    totalQty,
    totals: totalRows(amounts, template, retail),
    returnBlock: isReturnDoc ? returnRows(invoice, amounts, template, totalQty) : null,
    itemQtyLabel: 'Item qty:',
    termsText: ensureReceiptTermsIncludeEoe(template.termsText),
    largeFooterPaymentQr: large,
    upiQr: upiQr(invoice, template, large, creditNote),
    irnQr: invoice.einvoice?.signedQr ? { value: invoice.einvoice.signedQr, irn: invoice.einvoice.irn } : null,
    barcode:
      template.showBarcode && text(billNumber) && billNumber !== DRAFT_BILL_NUMBER
        ? {
            value: billNumberToBarcodeValue(billNumber, {
              invoiceKind: invoice.invoiceKind,
              seriesDigit: resolveBillBarcodeSeriesDigit(input.orgSettings),
            }),
            displayNumber: billNumber,
            heightPx: layout.barcodeHeightPx,
          }
        : null,
    footerText: template.footerText,
    cashTender: cashTenderRows(invoice, input.cashTender, template),
    isReturnDoc,
    lineUnitPriceColumnLabel: template.lineUnitPriceColumnLabel,
    fmt,
  };
}
