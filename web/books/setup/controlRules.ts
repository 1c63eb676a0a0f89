import { parseDecimalText, paiseToWire, rupeesToPaise } from '@/foundation/money';

export const DEFAULT_EWAY_THRESHOLD_RUPEES = 50_000;
export const DEFAULT_EWAY_DISTANCE_KM = 50;

/** A whole positive number typed in a field, else the fallback (0 and no number alike). */
function positiveWhole(text: string, fallback: number): number {
  const n = Math.round(Number(text.replace(/,/g, '').trim()));
  return Number.isFinite(n) && n > 0 && text.trim() !== '' ? n : fallback;
}

/** The e-way threshold as saved on leaving its field: 0, blank or no number is ₹50,000. */
export function ewayThresholdRupees(text: string): number {
  return positiveWhole(text, DEFAULT_EWAY_THRESHOLD_RUPEES);
}

/** The e-way request: the distance as a number (50 for 0 or none), the vehicle upper-cased or null. */
export function ewayRequestBody(saleId: string, distanceText: string, vehicleText: string) {
  const vehicle = vehicleText.trim().toUpperCase();
  return { saleId, distanceKm: positiveWhole(distanceText, DEFAULT_EWAY_DISTANCE_KM), vehicleNo: vehicle || null };
}

export interface EinvoiceRow {
  id: string;
  shopSaleId?: string;
  shopSale?: { billNumber?: string | null } | null;
  status: string;
  irn?: string | null;
  errorMessage?: string | null;
}

/** "<bill> · <status> · <first 16 of the IRN>…", with the error of a pending one. */
export function einvoiceLine(e: EinvoiceRow): string {
  let text = `${e.shopSale?.billNumber || 'Sale'} · ${e.status}`;
  if (e.irn) text += ` · ${e.irn.slice(0, 16)}…`;
  if (e.status === 'PENDING' && e.errorMessage) text += ` · ${e.errorMessage}`;
  return text;
}

/** The success text of an IRN: its first 16 characters, else a plain saved note. */
export function irnSuccessText(answer: { irn?: string | null } | null | undefined): string {
  return answer?.irn ? `IRN ${answer.irn.slice(0, 16)}…` : 'E-invoice saved';
}

/** Rupees typed for TDS/TCS as whole paise text; null when not above 0. */
export function positivePaise(text: string): string | null {
  const value = parseDecimalText(text.replace(/,/g, '').trim());
  if (!value || value.isNegative() || value.isZero()) return null;
  const paise = paiseToWire(rupeesToPaise(value));
  return paise === '0' ? null : paise;
}

export const ROLLOUT_STAGES = [
  { stage: 'SHADOW', label: 'Shadow (dual-read)' },
  { stage: 'CANARY', label: 'Canary (posting coordinator)' },
  { stage: 'PRODUCTION', label: 'Production books' },
] as const;

export function rolloutLabel(stage: string | null | undefined): string {
  return ROLLOUT_STAGES.find((s) => s.stage === stage)?.label ?? 'Shadow';
}

/** The stage after this one, or null at production. */
export function nextRolloutStage(stage: string | null | undefined): (typeof ROLLOUT_STAGES)[number] | null {
  const at = ROLLOUT_STAGES.findIndex((s) => s.stage === (stage || 'SHADOW'));
  return at >= 0 && at + 1 < ROLLOUT_STAGES.length ? (ROLLOUT_STAGES[at + 1] ?? null) : null;
}

/** Why a promotion would be refused by the last run, or null. */
export function promotionNote(lastStatus: string | null | undefined, next: string | null | undefined): string | null {
  if (lastStatus === 'FAIL') return 'Resolve blockers before promoting. Re-run certification after fixes.';
  if (next === 'PRODUCTION' && lastStatus === 'WARN') return 'PRODUCTION requires PASS (no warnings). Clear warnings first.';
  return null;
}

export type Tone = 'danger' | 'warning' | 'success' | 'plain';

/** CRITICAL and HIGH as danger, MEDIUM as warning, LOW plain. */
export function severityTone(severity: string): Tone {
  if (severity === 'CRITICAL' || severity === 'HIGH') return 'danger';
  if (severity === 'MEDIUM') return 'warning';
  return 'plain';
}

/** A finding's resolution note is at least 3 characters. */
export function canMarkResolved(note: string): boolean {
  return note.trim().length >= 3;
}
