import { rupeesToPaise } from '@/foundation/money';
import {
  linesGrossRupees,
  parsePricingJson,
  readStoredPaise,
  reconcileStoredPricingWithInvoiceLines,
  type InvoicePricing,
} from '@/counter/pricing';
import { normalizeShopInvoiceKind } from '@/counter/settings';
import { shouldShowUpiQrOnInvoice } from '@/counter/payment';
import { applyLinkedExchangeReturnToInvoice, parseLinkedExchangeReturn } from './linkedExchangeReturn';
import { reconciledSaleTotalPaise } from './reconciledSaleTotal';
import { saleItemsOf, type SaleItem, type StoredSaleRecord } from './saleItems';
import { normalizePaymentMethod, UNKNOWN_SHOP_NAME, type ShopInvoice, type ShopInvoiceEinvoice, type ShopInvoiceItem } from './shopInvoice';

export interface SaleToShopInvoiceOptions {
  orgName?: string | null;
  cashierName?: string | null;
  /** The time of a record that carries none; now by default. */
  now?: () => Date;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

function nameOf(value: unknown): string | null {
  return isRecord(value) ? text(value.name) : null;
}

/** A record the sale no longer has a readable pricing for: its lines at their gross, no tax known. */
function pricingFromLines(items: readonly SaleItem[]): InvoicePricing {
  const gross = linesGrossRupees(items);
  return parsePricingJson({ subtotalRupees: gross }) as InvoicePricing;
}

function readEinvoice(value: unknown): ShopInvoiceEinvoice | null {
  if (!isRecord(value)) return null;
  const einvoice = { irn: text(value.irn), ackNo: text(value.ackNo), signedQr: text(value.signedQr) };
  return einvoice.irn || einvoice.signedQr ? einvoice : null;
}

export function saleItemToInvoiceItem(item: SaleItem): ShopInvoiceItem {
  const line: ShopInvoiceItem = {
    name: item.name,
    qty: item.qty,
    priceRupees: item.priceRupees,
    size: item.size,
    color: item.color,
    variantLabel: item.variantLabel,
    sku: item.sku,
    barcode: item.barcode,
    unit: item.unit,
    hsnSac: item.hsnSac,
    itemKind: item.itemKind,
    lineRole: item.lineRole,
    listPriceRupees: item.listPriceRupees,
    skipBillDiscounts: item.skipBillDiscounts,
  };
  // Only the details the line has: a printed line shows what is there.
  for (const key of Object.keys(line) as (keyof ShopInvoiceItem)[]) {
    if (line[key] === undefined) delete line[key];
  }
  return line;
}

/** The invoice of a stored sale, from the cloud service or the local store. */
export function saleToShopInvoice(sale: StoredSaleRecord, options: SaleToShopInvoiceOptions = {}): ShopInvoice {
  const items = saleItemsOf(sale);
  const parsed = parsePricingJson(sale.pricingJson);
  const totalPaise = reconciledSaleTotalPaise(sale.totalPaise, parsed, items);
  const pricing = reconcileStoredPricingWithInvoiceLines(parsed ?? pricingFromLines(items), items, totalPaise);

  const vpa = text(sale.upiVpa) ?? pricing.upiVpa ?? null;
  const showUpiQr = shouldShowUpiQrOnInvoice({ vpa, savedShowFlag: pricing.showUpiQrOnInvoice });
  const storedGst = readStoredPaise(sale.gstPaise);
  const membershipSnapshot = pricing.membershipSnapshot;

  const invoice: ShopInvoice = {
    orgName: text(options.orgName) ?? nameOf(sale.organization) ?? UNKNOWN_SHOP_NAME,
    billNumber: text(sale.billNumber) ?? '',
    invoiceKind: normalizeShopInvoiceKind(sale.invoiceKind),
    customerName: text(sale.customerName),
    customerPhone: text(sale.customerPhone),
    customerGstin: text(sale.customerGstin),
    salesBoyName: text(sale.salesBoyName),
    cashierName: nameOf(sale.createdBy) ?? text(options.cashierName),
    paymentMethod: normalizePaymentMethod(sale.paymentMethod),
    items: items.map(saleItemToInvoiceItem),
    totalPaise,
    gstPaise: (storedGst ?? rupeesToPaise(pricing.gstRupees)).toString(),
    pricing,
    notes: text(sale.notes),
    createdAt: text(sale.createdAt) ?? (options.now?.() ?? new Date()).toISOString(),
    einvoice: readEinvoice(sale.einvoice),
  };
  if (membershipSnapshot) {
    invoice.customerIsMember = true;
    invoice.membershipLabel = text(membershipSnapshot.name);
  }
  if (showUpiQr && vpa) {
    invoice.showUpiQr = true;
    invoice.upiVpa = vpa;
    invoice.upiPayeeName = text(sale.upiPayeeName) ?? pricing.upiPayeeName ?? null;
    invoice.upiQrLabel = text(sale.upiQrLabel) ?? pricing.upiQrLabel ?? null;
  }
  const linked = parseLinkedExchangeReturn(sale.linkedExchangeReturn);
  return linked ? applyLinkedExchangeReturnToInvoice(invoice, linked) : invoice;
}
