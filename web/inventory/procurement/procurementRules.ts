import { gstinStateCode, stateName } from '@/foundation/fields';
import { rupeesToPaise } from '@/foundation/money';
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
