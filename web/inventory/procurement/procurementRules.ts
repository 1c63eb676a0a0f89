import { gstinStateCode, stateName } from '@/foundation/fields';
import { paiseFromWire, paiseToRupeeText, rupeesToPaise } from '@/foundation/money';
import { computePurchaseLineAmounts, resolvePlaceOfSupply, splitGstPaise, type SupplyType } from '@/foundation/tax';

export const SUPPLIER_NOTE_REASONS = {
  credit: ['Goods returned to supplier', 'Rate difference — supplier gave credit', 'Short supply / missing items', 'Damaged goods returned', 'Other'],
  debit: ['Supplier under-billed on original invoice', 'Freight / charges added later', 'Rate revision — extra amount due', 'Other'],
} as const;

export type SupplierNoteKind = keyof typeof SUPPLIER_NOTE_REASONS;

/** The reason sent: the chosen reason and the details joined with " — ", then the supplier's note number. */
export function supplierNoteReason(reason: string, details: string, noteNumber: string): string {
  const text = [reason.trim(), details.trim()].filter(Boolean).join(' — ');
  return noteNumber.trim() ? `${text} (Supplier note #${noteNumber.trim()})` : text;
}

export interface NoteSplit {
  supplyType: SupplyType;
  /** Null when either GSTIN lacks a state code and the user's choice decides. */
  label: string | null;
  taxablePaise: string;
  cgstPaise: string;
  sgstPaise: string;
  igstPaise: string;
  totalPaise: string;
}

/**
 * The note's GST: the supplier sells, the shop buys; both states known decide the supply type,
 * else the manual choice. Tax = round(taxable × rate / 100), split as bills split it.
 */
export function supplierNoteSplit(input: {
  taxableRupees: string;
  ratePercent: string;
  supplierGstin: string | null;
  shopGstin: string | null;
  manual: SupplyType;
}): NoteSplit {
  const seller = gstinStateCode(input.supplierGstin);
  const buyer = gstinStateCode(input.shopGstin);
  const known = seller !== null && buyer !== null;
  const supplyType = known ? resolvePlaceOfSupply({ sellerGstin: input.supplierGstin, buyerGstin: input.shopGstin }).supplyType : input.manual;
  const amounts = computePurchaseLineAmounts({ quantity: 1, rateRupees: input.taxableRupees || '0', gstRatePercent: input.ratePercent || null });
  const split = splitGstPaise(amounts.taxPaise, supplyType);
  const name = (code: string | null) => stateName(code) ?? code ?? '';
  const label = !known
    ? null
    : supplyType === 'INTER'
      ? `IGST · ${name(seller)} → ${name(buyer)}`
      : `CGST + SGST · ${name(buyer)} (same state)`;
  return {
    supplyType,
    label,
    taxablePaise: String(amounts.taxablePaise),
    cgstPaise: String(split.cgstPaise),
    sgstPaise: String(split.sgstPaise),
    igstPaise: String(split.igstPaise),
    totalPaise: String(amounts.taxablePaise + amounts.taxPaise),
  };
}

export interface OrderRow {
  productName: string;
  qty: string;
  rate: string;
  hsn: string;
  gst: string;
}

/** An order line as sent: tax exclusive; a rate of 0 or blank goes as null with no tax. */
export function orderLinePayload(row: OrderRow) {
  const rate = Number(row.gst);
  const gstRatePercent = Number.isFinite(rate) && rate > 0 ? rate : null;
  const amounts = computePurchaseLineAmounts({ quantity: row.qty, rateRupees: row.rate, gstRatePercent });
  return {
    productName: row.productName.trim(),
    hsnSac: row.hsn.trim() || null,
    qtyOrdered: Number(row.qty),
    ratePaise: String(rupeesToPaise(row.rate || '0')),
    taxablePaise: String(amounts.taxablePaise),
    taxPaise: String(amounts.taxPaise),
    gstRatePercent,
  };
}

/** A received line's rate in paise: a blank rate counts as 0. */
export function receiptRatePaise(rate: string): string {
  return String(rupeesToPaise(rate.trim() === '' ? '0' : rate));
}

/** A rate typed as rupees is a number of at least 0 (blank is not). */
function readRate(text: string): number | null {
  const value = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(value) ? value : null;
}

/** The order rows sent: a name, a quantity above 0 and a rate of at least 0. */
export function orderRequestLines(rows: readonly OrderRow[]) {
  return rows
    .filter((row) => row.productName.trim() !== '' && Number(row.qty) > 0 && (readRate(row.rate) ?? -1) >= 0)
    .map(orderLinePayload);
}

/** "Estimated total": rows with a name, a quantity above 0 and a numeric rate, tax exclusive. */
export function orderEstimate(rows: readonly OrderRow[]): { taxPaise: bigint; totalPaise: bigint } {
  let taxable = 0n;
  let tax = 0n;
  for (const row of rows) {
    if (row.productName.trim() === '' || !(Number(row.qty) > 0) || readRate(row.rate) === null) continue;
    const line = orderLinePayload(row);
    taxable += paiseFromWire(line.taxablePaise);
    tax += paiseFromWire(line.taxPaise);
  }
  return { taxPaise: tax, totalPaise: taxable + tax };
}

export interface ReceiptRow {
  inventoryItemId: string | null;
  productName: string;
  received: string;
  damaged: string;
  rate: string;
  hsn: string;
}

/** The rows sent: a name and a received quantity above 0; blank damaged and rate count as 0. */
export function receiptRequestLines(rows: readonly ReceiptRow[]) {
  return rows
    .filter((row) => row.productName.trim() !== '' && Number(row.received) > 0)
    .map((row) => ({
      inventoryItemId: row.inventoryItemId,
      productName: row.productName.trim(),
      hsnSac: row.hsn.trim() || null,
      qtyReceived: Number(row.received),
      qtyDamaged: Number(row.damaged) > 0 ? Number(row.damaged) : 0,
      ratePaise: receiptRatePaise(row.rate),
    }));
}

/** An order's lines as receipt rows: all of each ordered quantity received, none damaged. */
export function receiptRowsFromOrder(lines: readonly { productName: string; inventoryItemId?: string | null; qtyOrdered: number; ratePaise: string; hsnSac: string | null }[]): ReceiptRow[] {
  return lines.map((line) => ({
    inventoryItemId: line.inventoryItemId ?? null,
    productName: line.productName,
    received: String(line.qtyOrdered),
    damaged: '0',
    rate: /^\d+$/.test(line.ratePaise) ? paiseToRupeeText(paiseFromWire(line.ratePaise)) : '',
    hsn: line.hsnSac ?? '',
  }));
}

/** Status words of orders and receipts: the first "_" read as a space. */
export function procurementStatusText(status: string | null | undefined): string {
  return status ? status.replace('_', ' ') : '—';
}

/** An order offered for linking: its number and its status in brackets. */
export function orderOptionText(order: { orderNumber: string; status: string }): string {
  return `${order.orderNumber} (${procurementStatusText(order.status)})`;
}

/** A supplier in the procurement forms: "<name> · <GSTIN>", the GSTIN only when known. */
export function procurementSupplierLabel(supplier: { name: string; gstNumber: string | null }): string {
  return supplier.gstNumber ? `${supplier.name} · ${supplier.gstNumber}` : supplier.name;
}

/** A bill offered for a note: its bill number (else voucher, else the id's first 8) · date · total. */
export function notePurchaseOptionText(purchase: { id: string; billNumber: string | null; purchaseNumber: string | null; purchaseDate: string; totalPaise: string }, formatTotal: (paise: string) => string): string {
  const name = purchase.billNumber || purchase.purchaseNumber || purchase.id.slice(0, 8);
  return `${name} · ${procurementDateText(purchase.purchaseDate)} · ${formatTotal(purchase.totalPaise)}`;
}

/** A document date in en-IN ("24/4/2026"); a bare calendar day is read at noon so no zone moves it. */
export function procurementDateText(value: string | null | undefined): string {
  if (!value) return '—';
  const at = new Date(/^\d{4}-\d{2}-\d{2}$/.test(value) ? `${value}T12:00:00` : value);
  return Number.isNaN(at.getTime()) ? value : at.toLocaleDateString('en-IN');
}

/** The chosen calendar day as the ISO date-time the documents carry. */
export function isoOfDay(day: string): string {
  return `${day}T00:00:00.000Z`;
}
