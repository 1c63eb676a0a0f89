/** A staff identity card for a card printer, as the printer's own form language. */
import { DEFAULT_STAFF_BARCODE_LABEL, type StaffBadgeFields } from '@/staff/badges/badgeFields';
import { asciiSafe } from '../escpos/asciiSafe';
import { clampCopies } from './labelDocument';
import { zplToBytes } from './zpl';

export type { StaffBadgeFields };

export const CARD_MAX_COPIES = 50;

export interface CardInput {
  staffName?: string | null;
  roleTitle?: string | null;
  phone?: string | null;
  email?: string | null;
  barcode?: string | null;
  orgName?: string | null;
  imageUrl?: string | null;
  fields?: Partial<StaffBadgeFields> | null;
  copies?: number | null;
}

export interface CardDocument {
  kind: 'staff_badge';
  staffName: string;
  roleTitle: string | null;
  phone: string | null;
  email: string | null;
  barcode: string;
  orgName: string | null;
  imageUrl: string | null;
  fields: StaffBadgeFields;
  widthMm: 85.6;
  heightMm: 54;
  copies: number;
}

function trimmedOrNull(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  return text === '' ? null : text;
}

function resolveFields(fields: Partial<StaffBadgeFields> | null | undefined): StaffBadgeFields {
  const resolved = { ...DEFAULT_STAFF_BARCODE_LABEL };
  for (const key of Object.keys(resolved) as (keyof StaffBadgeFields)[]) {
    if (typeof fields?.[key] === 'boolean') resolved[key] = fields[key];
  }
  return resolved;
}

export function buildCardDocument(input: CardInput): CardDocument {
  return {
    kind: 'staff_badge',
    staffName: typeof input.staffName === 'string' ? input.staffName : '',
    roleTitle: trimmedOrNull(input.roleTitle),
    phone: trimmedOrNull(input.phone),
    email: trimmedOrNull(input.email),
    barcode: typeof input.barcode === 'string' ? input.barcode : '',
    orgName: trimmedOrNull(input.orgName),
    imageUrl: trimmedOrNull(input.imageUrl),
    fields: resolveFields(input.fields),
    widthMm: 85.6,
    heightMm: 54,
    copies: clampCopies(input.copies ?? 1, CARD_MAX_COPIES),
  };
}

/** A quoted form value: printer-safe, cut, and without double quotes, which the form cannot escape. */
function quoted(text: string, max: number): string {
  return `"${asciiSafe(text.replace(/"/g, ''), max)}"`;
}

export function renderCardForm(card: CardDocument): string {
  const lines = ['~CREATE', 'FORM'];
  let y = 40;
  const text = (value: string, max: number, advance: number) => {
    lines.push(`TEXT 40,${y},${quoted(value, max)}`);
    y += advance;
  };
  const { fields } = card;
  if (fields.showOrgName && card.orgName) text(card.orgName, 32, 36);
  if (fields.showName) text(card.staffName, 32, 36);
  if (fields.showRole && card.roleTitle) text(card.roleTitle, 32, 32);
  if (fields.showPhone && card.phone) text(card.phone, 24, 28);
  if (fields.showEmail && card.email) text(card.email, 36, 28);
  lines.push(`BARCODE 40,${y + 20},${quoted(card.barcode, 24)}`, 'PRINT');
  const form = lines.join('\r\n') + '\r\n';
  return Array.from({ length: card.copies }, () => form).join('\r\n');
}

export function fargoDocumentToBytes(card: CardDocument): Uint8Array {
  return zplToBytes(renderCardForm(card));
}

/** The printer test's badge. */
export function buildTestCardDocument(shopName: string): CardDocument {
  return buildCardDocument({ staffName: 'Test Staff', roleTitle: 'Cashier', barcode: 'STAFF-TEST-001', orgName: shopName, copies: 1 });
}
