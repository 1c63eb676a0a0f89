import { divideAmount, parseDecimalText, round2, subtractAmount } from '@/foundation/money';
import type {
  AppliedOffer,
  InvoicePricing,
  ManualDiscountMode,
  PricingMembershipSnapshot,
  StoredMembershipLine,
  SupplyType,
  TaxLine,
} from './pricingTypes';
import { EMPTY_HSN_SAC } from './normalizeHsnSac';
import { readString, readTrimmed } from '@/counter/settings/settingsValues';
import { isRecord, parseStoredJson, presentText } from '@/counter/storedFields';

type Source = Record<string, unknown>;

/** A stored amount: a finite number, or a decimal text written by an older client. */
function readNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value === 'string') {
    const parsed = parseDecimalText(value);
    return parsed === null ? undefined : parsed.toNumber();
  }
  return undefined;
}

function trimmedOrNull(value: unknown): string | null | undefined {
  return value === undefined ? undefined : presentText(value);
}

function numberList(value: unknown): number[] | undefined {
  return Array.isArray(value) ? value.map((entry) => readNumber(entry) ?? 0) : undefined;
}

function readTaxLine(value: Source): TaxLine {
  const amount = (key: string) => readNumber(value[key]) ?? 0;
  return {
    hsnSac: readTrimmed(value.hsnSac) ?? EMPTY_HSN_SAC,
    qty: amount('qty'),
    taxableRupees: amount('taxableRupees'),
    taxRatePercent: amount('taxRatePercent'),
    gstRupees: amount('gstRupees'),
    cgstRupees: amount('cgstRupees'),
    sgstRupees: amount('sgstRupees'),
    igstRupees: amount('igstRupees'),
  };
}

function decodeSource(textOrObject: unknown): Source | null {
  const parsed = parseStoredJson(textOrObject);
  return isRecord(parsed) ? parsed : null;
}

const OPTIONAL_AMOUNTS = [
  'subtotalBeforeDiscountRupees',
  'catalogDiscountRupees',
  'afterCatalogDiscountRupees',
  'storeDiscountRupees',
  'offerDiscountRupees',
  'membershipDiscountRupees',
  'loyaltyRedeemedPoints',
  'loyaltyRedeemValueRupees',
  'walletPaymentRupees',
  'exchangeCreditRupees',
  'manualGstRupees',
  'manualDiscountRupees',
  'manualDiscountPercent',
  'membershipEnrollmentFeeRupees',
] as const satisfies readonly (keyof InvoicePricing)[];

const OPTIONAL_TEXTS = [
  'membershipDiscountLabel',
  'placeOfSupply',
  'sellerStateCode',
  'buyerStateCode',
  'sellerGstin',
  'buyerGstin',
  'documentType',
] as const satisfies readonly (keyof InvoicePricing)[];

function readMembershipLine(value: unknown): StoredMembershipLine | undefined {
  if (!isRecord(value)) return undefined;
  const index = readNumber(value.billLineIndex);
  const qty = readNumber(value.qty);
  const priceRupees = readNumber(value.priceRupees);
  const name = readString(value.name);
  if (index === undefined || !Number.isInteger(index) || index < 0 || qty === undefined || priceRupees === undefined || !name) return undefined;
  const line: StoredMembershipLine = { billLineIndex: index, name, qty, priceRupees };
  const hsnSac = readString(value.hsnSac);
  if (hsnSac) line.hsnSac = hsnSac;
  return line;
}

/**
 * Reads a stored pricing record (its JSON text or the object). Nothing when the
 * text does not parse, the value is no object or it has no numeric subtotal.
 * Every field of the wrong kind is left out, so a damaged record never turns
 * into a wrong amount on a reprint.
 */
export function parsePricingJson(textOrObject: unknown): InvoicePricing | null {
  const source = decodeSource(textOrObject);
  if (!source) return null;
  const subtotalRupees = readNumber(source.subtotalRupees);
  if (subtotalRupees === undefined) return null;
  const gstRupees = readNumber(source.gstRupees) ?? 0;
  const defaultCgst = round2(divideAmount(gstRupees, 2));
  const pricing: InvoicePricing = {
    subtotalRupees,
    discountRupees: readNumber(source.discountRupees) ?? 0,
    discountPercent: readNumber(source.discountPercent) ?? 0,
    discountBasis: source.discountBasis === 'total' ? 'total' : 'subtotal',
    taxableRupees: readNumber(source.taxableRupees) ?? subtotalRupees,
    gstRupees,
    cgstRupees: readNumber(source.cgstRupees) ?? defaultCgst,
    sgstRupees: readNumber(source.sgstRupees) ?? round2(subtractAmount(gstRupees, defaultCgst)),
    igstRupees: readNumber(source.igstRupees) ?? 0,
    taxIncluded: source.taxIncluded === true,
    taxRatePercent: readNumber(source.taxRatePercent) ?? 0,
    roundOffRupees: readNumber(source.roundOffRupees) ?? 0,
  };
  for (const key of OPTIONAL_AMOUNTS) {
    const value = readNumber(source[key]);
    if (value !== undefined) pricing[key] = value;
  }
  for (const key of OPTIONAL_TEXTS) {
    const value = readString(source[key]);
    if (value !== undefined) pricing[key] = value;
  }
  if (source.supplyType === 'INTER' || source.supplyType === 'INTRA') pricing.supplyType = source.supplyType as SupplyType;
  if (source.manualDiscountMode === 'percent' || source.manualDiscountMode === 'rupees') {
    pricing.manualDiscountMode = source.manualDiscountMode as ManualDiscountMode;
  }
  if (typeof source.showUpiQrOnInvoice === 'boolean') pricing.showUpiQrOnInvoice = source.showUpiQrOnInvoice;
  if (source.storeDiscountBeforeTax === true) pricing.storeDiscountBeforeTax = true;
  const upiVpa = readTrimmed(source.upiVpa);
  if (upiVpa !== undefined) pricing.upiVpa = upiVpa;
  const staffUpiId = readTrimmed(source.staffUpiId);
  if (staffUpiId !== undefined) pricing.staffUpiId = staffUpiId;
  const upiPayeeName = trimmedOrNull(source.upiPayeeName);
  if (upiPayeeName !== undefined) pricing.upiPayeeName = upiPayeeName;
  const upiQrLabel = trimmedOrNull(source.upiQrLabel);
  if (upiQrLabel !== undefined) pricing.upiQrLabel = upiQrLabel;

  if (Array.isArray(source.taxLines)) pricing.taxLines = source.taxLines.filter(isRecord).map(readTaxLine);
  const lineDiscounts = numberList(source.lineDiscountRupees);
  if (lineDiscounts) pricing.lineDiscountRupees = lineDiscounts;
  const catalogueLines = numberList(source.catalogLineDiscountRupees);
  if (catalogueLines) pricing.catalogLineDiscountRupees = catalogueLines;
  if (Array.isArray(source.appliedOffers)) pricing.appliedOffers = source.appliedOffers.filter(isRecord) as AppliedOffer[];
  if (Array.isArray(source.splitPayments)) pricing.splitPayments = [...source.splitPayments];
  if (Array.isArray(source.giftCardPayments)) pricing.giftCardPayments = [...source.giftCardPayments];
  if (isRecord(source.terminalPayment)) pricing.terminalPayment = { ...source.terminalPayment };
  const membershipLine = readMembershipLine(source.membershipSaleLine);
  if (membershipLine) pricing.membershipSaleLine = membershipLine;
  if (isRecord(source.membershipSnapshot)) pricing.membershipSnapshot = { ...source.membershipSnapshot } as PricingMembershipSnapshot;
  return pricing;
}
