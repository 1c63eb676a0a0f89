import { isSettingsRecord, ownValue, findShopSettingsBlock, parseShopOrgSettings, type ShopOrgSettings } from '@/counter/settings';
import { round2, rupeesToPaise, toDecimal } from '@/foundation/money';
import type { TaxLine } from '@/counter/pricing';

const EOE = 'E. & O.E.';
const EOE_PATTERN = /E\s*\.?\s*&\s*O\s*\.?\s*E\b\.?/i;

/** Every receipt's terms end with the errors-and-omissions mark; empty terms get a default. */
export function ensureReceiptTermsIncludeEoe(terms: string | null | undefined): string {
  const text = (terms ?? '').trim();
  if (!text) return `Subject to local jurisdiction. ${EOE}`;
  return EOE_PATTERN.test(text) ? text : `${text} ${EOE}`;
}

export interface GstRateGroup {
  ratePercent: number;
  taxableRupees: number;
  gstRupees: number;
  cgstRupees: number;
  sgstRupees: number;
  igstRupees: number;
}

function counts(line: TaxLine): boolean {
  return line.taxRatePercent > 0 || Math.abs(line.gstRupees) > 0.004;
}

function add(a: number, b: number): number {
  return round2(toDecimal(a).plus(b));
}

/** Tax lines with a rate or with tax, summed by rate (to the paisa at each step), lowest rate first. */
export function aggregateGstByRateFromTaxLines(taxLines: readonly TaxLine[] | null | undefined): GstRateGroup[] {
  const groups = new Map<number, GstRateGroup>();
  for (const line of taxLines ?? []) {
    if (!counts(line)) continue;
    const group = groups.get(line.taxRatePercent) ?? {
      ratePercent: line.taxRatePercent,
      taxableRupees: 0,
      gstRupees: 0,
      cgstRupees: 0,
      sgstRupees: 0,
      igstRupees: 0,
    };
    group.taxableRupees = add(group.taxableRupees, line.taxableRupees);
    group.gstRupees = add(group.gstRupees, line.gstRupees);
    group.cgstRupees = add(group.cgstRupees, line.cgstRupees);
    group.sgstRupees = add(group.sgstRupees, line.sgstRupees);
    group.igstRupees = add(group.igstRupees, line.igstRupees);
    groups.set(line.taxRatePercent, group);
  }
  return [...groups.values()].sort((a, b) => a.ratePercent - b.ratePercent);
}

export function hasMultipleGstRates(taxLines: readonly TaxLine[] | null | undefined): boolean {
  return new Set((taxLines ?? []).filter(counts).map((line) => line.taxRatePercent)).size > 1;
}

export type GstComponent = 'CGST' | 'SGST' | 'IGST';

/** "CGST (9.00%)" on a single-rate bill, the bare part name when the bill mixes rates; " incl." when tax is included. */
export function receiptGstComponentLabel(part: GstComponent, ratePercent: number, taxIncluded: boolean, singleRate: boolean): string {
  const shownRate = part === 'IGST' ? ratePercent : ratePercent / 2;
  const label = singleRate ? `${part} (${shownRate.toFixed(2)}%)` : part;
  return taxIncluded ? `${label} incl.` : label;
}

/** The shop block of an organisation's settings, normalised. */
export function shopSettingsFromOrgSettings(orgSettings: unknown): ShopOrgSettings {
  return parseShopOrgSettings(orgSettings);
}

/** The first digit pair of a bill barcode tells its series: the shop's digit, 1 when unset. */
export function resolveBillBarcodeSeriesDigit(orgSettings: unknown): number {
  const shop = findShopSettingsBlock(orgSettings);
  const invoice = ownValue(shop, 'invoice');
  const raw = ownValue(shop, 'billBarcodeSeriesDigit') ?? (isSettingsRecord(invoice) ? ownValue(invoice, 'billBarcodeSeriesDigit') : undefined);
  const value = typeof raw === 'string' && raw.trim() ? Number(raw) : raw;
  if (typeof value !== 'number' || !Number.isFinite(value)) return 1;
  return Math.min(9, Math.max(0, Math.trunc(value)));
}

/**
 * A bill number as a 12-digit barcode: "0" + series digit on retail bills, series digit + "0"
 * on tax bills, then the last ten digits of the number, padded with zeros.
 */
export function billNumberToBarcodeValue(
  billNumber: string,
  options: { invoiceKind?: string | null; seriesDigit?: number | null } = {},
): string {
  const raw = options.seriesDigit;
  const digit = typeof raw === 'number' && Number.isFinite(raw) ? Math.min(9, Math.max(0, Math.trunc(raw))) : 1;
  const prefix = options.invoiceKind === 'RETAIL' ? `0${digit}` : `${digit}0`;
  const digits = billNumber.replace(/\D/g, '').slice(-10).padStart(10, '0');
  return `${prefix}${digits}`;
}

const ONES = [
  '', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten', 'Eleven', 'Twelve',
  'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen',
];
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

function belowHundred(n: number): string {
  if (n < 20) return ONES[n] ?? '';
  const ones = n % 10;
  return ones ? `${TENS[Math.floor(n / 10)]} ${ONES[ones]}` : (TENS[Math.floor(n / 10)] ?? '');
}

/** A whole number in words with Indian grouping (Crore, Lakh, Thousand, Hundred); 0 is "Zero". */
export function numberToIndianWords(value: number): string {
  const n = Math.floor(Math.abs(value));
  if (n === 0) return 'Zero';
  const parts: string[] = [];
  const crore = Math.floor(n / 10_000_000);
  let rest = n % 10_000_000;
  if (crore) parts.push(`${numberToIndianWords(crore)} Crore`);
  const groups: [number, string][] = [
    [100_000, 'Lakh'],
    [1_000, 'Thousand'],
    [100, 'Hundred'],
  ];
  for (const [size, name] of groups) {
    const count = Math.floor(rest / size);
    if (count) parts.push(`${belowHundred(count)} ${name}`);
    rest %= size;
  }
  if (rest) parts.push(belowHundred(rest));
  return parts.join(' ');
}

/** "Rupees One Crore Five Thousand Two Hundred Fifty and Fifty Paise Only". */
export function rupeesInWords(rupees: number): string {
  const paiseTotal = rupeesToPaise(Math.abs(rupees));
  const whole = Number(paiseTotal / 100n);
  const paise = Number(paiseTotal % 100n);
  const paisePart = paise ? ` and ${numberToIndianWords(paise)} Paise` : '';
  return `Rupees ${numberToIndianWords(whole)}${paisePart} Only`;
}
