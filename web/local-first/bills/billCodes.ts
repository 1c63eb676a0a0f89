import { isRecord } from '../db/isRecord';

/** Store, branch and cashier codes: trimmed, upper-cased, letters A-Z and digits only. */
export function cleanBillCode(value: unknown): string {
  return typeof value === 'string' ? value.trim().toUpperCase().replace(/[^A-Z0-9]/g, '') : '';
}

/**
 * A store code from the organisation's name: the first two characters of a one-word name
 * (padded with "Z"), else the initials of up to four words; "Z" for a name with no word.
 */
export function deriveStoreCode(orgName: unknown): string {
  const words = (typeof orgName === 'string' ? orgName.split(/\s+/) : []).map(cleanBillCode).filter((w) => w !== '');
  const [first] = words;
  if (first === undefined) return 'Z';
  if (words.length === 1) return first.slice(0, 2).padEnd(2, 'Z');
  return words
    .map((word) => word[0])
    .join('')
    .slice(0, 4);
}

/** The invoice settings' store code, else their bill prefix (each cut to 4), else one from the name. */
export function resolveStoreCode(invoiceSettings: unknown, orgName: unknown): string {
  const settings = isRecord(invoiceSettings) ? invoiceSettings : {};
  const storeCode = cleanBillCode(settings.storeCode).slice(0, 4);
  if (storeCode) return storeCode;
  const prefix = cleanBillCode(settings.billPrefix).slice(0, 4);
  if (prefix) return prefix;
  return deriveStoreCode(orgName);
}

export type BillKind = 'TAX' | 'RETAIL';
export type BillSeriesScope = 'global' | 'per_branch';

const isRetail = (kind: unknown): boolean => typeof kind === 'string' && kind.trim().toUpperCase() === 'RETAIL';

/** The store part that the numbering settings' preview shows for a kind and scope. */
export function resolvePreviewStoreCode(input: {
  storeCode?: string | null;
  branchCode?: string | null;
  orgName?: string | null;
  kind?: BillKind | string;
  scope?: BillSeriesScope | string;
}): string {
  const orgCode = cleanBillCode(input.storeCode) || deriveStoreCode(input.orgName);
  const branchCode = cleanBillCode(input.branchCode);
  const global = input.scope === 'global';
  if (isRetail(input.kind)) {
    if (global) return 'RTL';
    return `${branchCode || 'RTL'}-RTL`.slice(0, 4);
  }
  if (global) return orgCode;
  return branchCode || orgCode;
}

/** The cashier code of bill numbers: "01" without a setting, else two cleaned characters ("00" when none is left). */
export function resolveOrgBillCashierCode(shopSettings: unknown): string {
  const value = isRecord(shopSettings) ? shopSettings.billCashierCode : undefined;
  const trimmed = typeof value === 'string' ? value.trim() : '';
  if (trimmed === '') return '01';
  return cleanBillCode(trimmed).slice(0, 2) || '00';
}
