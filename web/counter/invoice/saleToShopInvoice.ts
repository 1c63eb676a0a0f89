import { rupeesToPaise } from '@/foundation/money';
import {
  linesGrossRupees,
  membershipLineOf,
  parsePricingJson,
  withStoredMembershipLine,
  readStoredPaise,
  reconcileStoredPricingWithInvoiceLines,
  type InvoicePricing,
} from '@/counter/pricing';
import { normalizeShopInvoiceKind } from '@/counter/settings';
import { shouldShowUpiQrOnInvoice } from '@/counter/payment';
import { isRecord, presentText } from '@/counter/storedFields';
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

function nameOf(value: unknown): string | null {
  return isRecord(value) ? presentText(value.name) : null;
}

/** A record the sale no longer has a readable pricing for: its lines at their gross, no tax known. */
function pricingFromLines(items: readonly SaleItem[]): InvoicePricing {
  const gross = linesGrossRupees(items);
  return parsePricingJson({ subtotalRupees: gross }) as InvoicePricing;
}

/** The e-invoice of a stored sale when it has an IRN or a signed QR. */
export function readEinvoice(value: unknown): ShopInvoiceEinvoice | null {
  if (!isRecord(value)) return null;
  const einvoice = { irn: presentText(value.irn), ackNo: presentText(value.ackNo), signedQr: presentText(value.signedQr) };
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
  const parsed = parsePricingJson(sale.pricingJson);
  // The stored items are the product lines; the membership sold on the bill goes back where it stood.
  const items = withStoredMembershipLine<SaleItem>(saleItemsOf(sale), parsed, membershipLineOf);
  const totalPaise = reconciledSaleTotalPaise(sale.totalPaise, parsed, items);
  const pricing = reconcileStoredPricingWithInvoiceLines(parsed ?? pricingFromLines(items), items, totalPaise);

  const vpa = presentText(sale.upiVpa) ?? pricing.upiVpa ?? null;
  const showUpiQr = shouldShowUpiQrOnInvoice({ vpa, savedShowFlag: pricing.showUpiQrOnInvoice });
  const storedGst = readStoredPaise(sale.gstPaise);
  const membershipSnapshot = pricing.membershipSnapshot;

  const invoice: ShopInvoice = {
    orgName: presentText(options.orgName) ?? nameOf(sale.organization) ?? UNKNOWN_SHOP_NAME,
    billNumber: presentText(sale.billNumber) ?? '',
    invoiceKind: normalizeShopInvoiceKind(sale.invoiceKind),
    customerName: presentText(sale.customerName),
    customerPhone: presentText(sale.customerPhone),
    customerGstin: presentText(sale.customerGstin),
    salesBoyName: presentText(sale.salesBoyName),
    cashierName: nameOf(sale.createdBy) ?? presentText(options.cashierName),
    paymentMethod: normalizePaymentMethod(sale.paymentMethod),
    items: items.map(saleItemToInvoiceItem),
    totalPaise,
    gstPaise: (storedGst ?? rupeesToPaise(pricing.gstRupees)).toString(),
    pricing,
    notes: presentText(sale.notes),
    createdAt: presentText(sale.createdAt) ?? (options.now?.() ?? new Date()).toISOString(),
    einvoice: readEinvoice(sale.einvoice),
  };
  if (membershipSnapshot) {
    invoice.customerIsMember = true;
    invoice.membershipLabel = presentText(membershipSnapshot.name);
  }
  if (showUpiQr && vpa) {
    invoice.showUpiQr = true;
    invoice.upiVpa = vpa;
    invoice.upiPayeeName = presentText(sale.upiPayeeName) ?? pricing.upiPayeeName ?? null;
    invoice.upiQrLabel = presentText(sale.upiQrLabel) ?? pricing.upiQrLabel ?? null;
  }
  const linked = parseLinkedExchangeReturn(sale.linkedExchangeReturn);
  return linked ? applyLinkedExchangeReturnToInvoice(invoice, linked) : invoice;
}
