import { SHOP_BARCODE_MAX_LENGTH } from '../barcodes/shopBarcode';

const PART_MAX = 40;

/** Pieces per carton offered as quick choices. */
export const WHOLESALE_PACK_PRESETS = [4, 5, 6, 10, 12, 15, 16, 20, 24, 30] as const;

/** Upper case, no blanks, only A–Z, 0–9 and single hyphens inside; at most 40 characters. */
export function normalizePartNumberInput(text: unknown): string {
  if (typeof text !== 'string') return '';
  return text
    .trim()
    .toUpperCase()
    .replace(/\s+/g, '')
    .replace(/[^A-Z0-9-]/g, '')
    .replace(/-+/g, '-')
    .replace(/^-|-$/g, '')
    .slice(0, PART_MAX);
}

/** The part number of one variant: the base and its suffix; a suffix holding the base already is the whole part. */
export function partNumberForVariant(base: unknown, suffix: unknown): string {
  const b = normalizePartNumberInput(base);
  const s = normalizePartNumberInput(suffix);
  if (!b) return s;
  if (!s) return b;
  if (s.startsWith(b)) return s;
  return normalizePartNumberInput(`${b}-${s}`);
}

/** "<part>-<pack>": the carton's scan code; null without a part, a pack of at least 1, or when too long. */
export function cartonCodeFromPartAndPack(part: unknown, packPcs: unknown): string | null {
  const p = normalizePartNumberInput(part);
  const pack = typeof packPcs === 'number' ? packPcs : Number(packPcs);
  if (!p || !Number.isFinite(pack) || pack < 1) return null;
  const code = `${p}-${Math.round(pack).toLocaleString('fullwide', { useGrouping: false })}`;
  return code.length > SHOP_BARCODE_MAX_LENGTH ? null : code;
}

/** A base typed with a trailing "-<pieces>" splits into the base and the pack size. */
export function splitPartNumberFieldInput(text: unknown): { base: string; packPcs: number | null } {
  const t = normalizePartNumberInput(text);
  const m = /^(.+)-(\d+)$/.exec(t);
  if (m && m[1] && Number(m[2]) >= 1) return { base: m[1], packPcs: Number(m[2]) };
  return { base: t, packPcs: null };
}

/** Whole cartons in a number of pieces. */
export function cartonsFromPieces(pieces: unknown, packPcs: unknown): number {
  const p = Math.round(Number(pieces));
  const k = Math.round(Number(packPcs));
  if (!Number.isFinite(p) || !Number.isFinite(k) || k < 1 || p < 0) return 0;
  return Math.floor(p / k);
}
