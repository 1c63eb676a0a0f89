import { normalizeGstin, validateEmailOptional, validateGstinOptional, validatePersonName, validatePhoneOptional } from '@/foundation/fields';

export interface Supplier {
  id: string;
  name: string;
  phone: string | null;
  email: string | null;
  gstNumber: string | null;
  address: string | null;
  notes: string | null;
  _count?: { purchases: number };
}

export interface SupplierSummary {
  supplier: Supplier;
  stats: { totalPurchasedPaise: string; totalPaidPaise: string; outstandingPaise: string; activePurchaseCount: number; draftCount: number };
  ledger: { lines: SupplierLedgerLine[] };
}

export interface SupplierLedgerLine {
  id: string;
  date: string | null;
  particulars: string | null;
  narration: string | null;
  voucherType: string | null;
  voucherNo: string | null;
  debitPaise: string;
  creditPaise: string;
  balancePaise: string;
  sourceId?: string | null;
}

export interface SupplierDraft {
  name: string;
  phone: string;
  email: string;
  gstNumber: string;
  address: string;
  notes: string;
}

export const EMPTY_SUPPLIER: SupplierDraft = { name: '', phone: '', email: '', gstNumber: '', address: '', notes: '' };

/** Suppliers whose name, phone, e-mail, address or GSTIN contain the text (any case). */
export function filterSuppliers(suppliers: readonly Supplier[], text: string): Supplier[] {
  const needle = text.trim().toLowerCase();
  if (needle === '') return [...suppliers];
  return suppliers.filter((s) => [s.name, s.phone, s.email, s.address, s.gstNumber].filter(Boolean).join(' ').toLowerCase().includes(needle));
}

/** "GSTIN <gstin> · <phone> · <e-mail> · <address>", the parts that are known. */
export function supplierContactLine(supplier: Supplier): string {
  return [supplier.gstNumber ? `GSTIN ${supplier.gstNumber}` : null, supplier.phone, supplier.email, supplier.address].filter(Boolean).join(' · ');
}

/** The first problem with the form, or null; nothing is sent while there is one. */
export function validateSupplierDraft(draft: SupplierDraft): string | null {
  return (
    validatePersonName(draft.name, 'Supplier name') ??
    validatePhoneOptional(draft.phone) ??
    validateEmailOptional(draft.email) ??
    validateGstinOptional(draft.gstNumber)
  );
}

const blankToNull = (value: string) => (value.trim() === '' ? null : value.trim());

/** The request body: trimmed, blanks as null, the GSTIN in its normal form. */
export function supplierRequest(draft: SupplierDraft): Record<string, string | null> {
  return {
    name: draft.name.trim(),
    phone: blankToNull(draft.phone),
    email: blankToNull(draft.email),
    gstNumber: blankToNull(normalizeGstin(draft.gstNumber)),
    address: blankToNull(draft.address),
    notes: blankToNull(draft.notes),
  };
}

/** The ledger's account number: the GSTIN, else the first 8 characters of the id in upper case. */
export function supplierAccountNumber(supplier: Pick<Supplier, 'id' | 'gstNumber'>): string {
  return supplier.gstNumber || supplier.id.slice(0, 8).toUpperCase();
}

export function postedBillsLabel(active: number, drafts: number): string {
  return drafts > 0 ? `${active} (+${drafts} draft)` : String(active);
}

export function payableSuffix(outstandingPaise: string): string {
  return BigInt(outstandingPaise || '0') === 0n ? 'Cr 0' : 'Cr';
}

export const SUPPLIER_LEDGER_EMPTY = 'No bills posted yet. This supplier ledger stays open for future purchases and payments.';
