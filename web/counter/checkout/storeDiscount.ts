import type { ManualDiscountMode } from '@/counter/pricing';
import type { DiscountBasis } from '@/counter/settings';
import { readTypedRupees } from '@/counter/tender';

/** Where the counter view remembers the last preset used. */
export const DISCOUNT_PRESET_STORAGE_KEY = 'tessaron:counter:discount-preset';

export interface DiscountPreset {
  kind: ManualDiscountMode;
  value: number;
}

export const DISCOUNT_PRESETS: readonly (DiscountPreset & { label: string })[] = [
  { kind: 'percent', value: 5, label: '5%' },
  { kind: 'percent', value: 10, label: '10%' },
  { kind: 'rupees', value: 50, label: '₹50' },
];

export interface StoreDiscountState {
  discountMode: ManualDiscountMode;
  /** Texts as typed. */
  discountRupees: string;
  discountPercent: string;
}

export const NO_STORE_DISCOUNT: Readonly<StoreDiscountState> = Object.freeze({
  discountMode: 'rupees',
  discountRupees: '',
  discountPercent: '',
});

/** The preset the discount stands at, if any. */
export function activeDiscountPreset(state: StoreDiscountState): DiscountPreset | null {
  const typed = readTypedRupees(state.discountMode === 'percent' ? state.discountPercent : state.discountRupees);
  if (typed === null) return null;
  return DISCOUNT_PRESETS.find((preset) => preset.kind === state.discountMode && preset.value === typed) ?? null;
}

/** A preset sets its mode and value (clearing the other field); the active one pressed again clears the discount. */
export function pressDiscountPreset(state: StoreDiscountState, preset: DiscountPreset): StoreDiscountState {
  const active = activeDiscountPreset(state);
  if (active && active.kind === preset.kind && active.value === preset.value) return { ...NO_STORE_DISCOUNT };
  return preset.kind === 'percent'
    ? { discountMode: 'percent', discountPercent: String(preset.value), discountRupees: '' }
    : { discountMode: 'rupees', discountRupees: String(preset.value), discountPercent: '' };
}

/** "Custom discount": a value that is no number above 0 changes nothing. Percentages stop at 100. */
export function applyCustomDiscount(state: StoreDiscountState, kind: ManualDiscountMode, amountText: string): StoreDiscountState {
  const value = readTypedRupees(amountText);
  if (value === null || !(value > 0)) return state;
  if (kind === 'percent') return { discountMode: 'percent', discountPercent: String(Math.min(100, value)), discountRupees: '' };
  return { discountMode: 'rupees', discountRupees: String(value), discountPercent: '' };
}

/** The discount as pricing takes it. */
export function storeDiscountInput(state: StoreDiscountState) {
  const percent = Math.min(100, Math.max(0, readTypedRupees(state.discountPercent) ?? 0));
  const rupees = Math.max(0, readTypedRupees(state.discountRupees) ?? 0);
  return state.discountMode === 'percent'
    ? { manualDiscountMode: 'percent' as const, manualDiscountPercent: percent, manualDiscountRupees: 0 }
    : { manualDiscountMode: 'rupees' as const, manualDiscountRupees: rupees, manualDiscountPercent: 0 };
}

export function readStoredDiscountPreset(stored: string | null | undefined): DiscountPreset | null {
  if (!stored) return null;
  try {
    const value: unknown = JSON.parse(stored);
    if (value === null || typeof value !== 'object') return null;
    const { kind, value: amount } = value as Record<string, unknown>;
    if ((kind !== 'percent' && kind !== 'rupees') || typeof amount !== 'number' || !(amount > 0)) return null;
    return { kind, value: amount };
  } catch {
    return null;
  }
}

export function storeDiscountNote(discountBasis: DiscountBasis, taxIncluded: boolean): string {
  const basis =
    discountBasis === 'total' ? 'Applied on total incl. tax (Invoice settings)' : 'Applied on subtotal before tax (Invoice settings)';
  return taxIncluded ? `${basis} · Tax included in rates (Invoice settings)` : basis;
}

export const TAX_RATE_FIELD = {
  label: 'Tax rate % (fallback)',
  hint: 'Used only for items with no GST% set in Inventory.',
  roundingNote: 'Total is auto rounded down to the nearest whole rupee (paisa never added).',
} as const;

/** The tax-rate field's text: a number beyond 0 … 100 is pulled in; anything else stays as typed ("12." on the way to 12.5). */
export function clampTaxRateText(text: string): string {
  const value = readTypedRupees(text);
  if (value === null) return text.trim() === '' ? '' : text;
  return value > 100 ? '100' : value < 0 ? '0' : text;
}

/** The fallback rate a tax bill is priced with: the field's number, null when blank or not a number. */
export function billTaxRateOf(text: string): number | null {
  const value = readTypedRupees(text);
  return value === null ? null : Math.min(100, Math.max(0, value));
}
