'use client';

import { Button, Input, Label } from '@/foundation/ui';
import type { DiscountBasis } from '@/counter/settings';
import { clampTaxRateText, storeDiscountNote, TAX_RATE_FIELD, type StoreDiscountState } from './storeDiscount';

export interface StoreDiscountFieldProps {
  state: StoreDiscountState;
  onChange: (next: StoreDiscountState) => void;
  discountBasis: DiscountBasis;
  taxIncluded: boolean;
}

/** Keeps a typed percentage at most 100; anything else stays as typed. */
export function typedStoreDiscount(state: StoreDiscountState, text: string): StoreDiscountState {
  if (state.discountMode === 'percent') {
    const value = Number(text.trim());
    const kept = text.trim() !== '' && Number.isFinite(value) && value > 100 ? '100' : text;
    return { ...state, discountPercent: kept };
  }
  return { ...state, discountRupees: text };
}

/** The full view's "Store discount": one number with ₹ and % switches. */
export function StoreDiscountField({ state, onChange, discountBasis, taxIncluded }: StoreDiscountFieldProps) {
  const percent = state.discountMode === 'percent';
  return (
    <section className="space-y-1">
      <Label htmlFor="store-discount-amount">Store discount</Label>
      <div className="flex items-center gap-2">
        <Input
          id="store-discount-amount"
          className="w-32"
          inputMode="decimal"
          value={percent ? state.discountPercent : state.discountRupees}
          onChange={(event) => onChange(typedStoreDiscount(state, event.target.value))}
        />
        <Button type="button" size="sm" variant={percent ? 'outline' : 'default'} aria-pressed={!percent} onClick={() => onChange({ ...state, discountMode: 'rupees' })}>
          ₹
        </Button>
        <Button type="button" size="sm" variant={percent ? 'default' : 'outline'} aria-pressed={percent} onClick={() => onChange(typedStoreDiscount({ ...state, discountMode: 'percent' }, state.discountPercent))}>
          %
        </Button>
      </div>
      <p className="text-xs text-muted-foreground">{storeDiscountNote(discountBasis, taxIncluded)}</p>
    </section>
  );
}

export interface TaxRateFieldProps {
  value: string;
  onChange: (next: string) => void;
}

/** The full view's fallback tax rate (tax bills only). */
export function TaxRateField({ value, onChange }: TaxRateFieldProps) {
  return (
    <section className="space-y-1">
      <Label htmlFor="bill-tax-rate">{TAX_RATE_FIELD.label}</Label>
      <Input id="bill-tax-rate" className="w-32" inputMode="decimal" value={value} onChange={(event) => onChange(clampTaxRateText(event.target.value))} />
      <p className="text-xs text-muted-foreground">{TAX_RATE_FIELD.hint}</p>
      <p className="text-xs text-muted-foreground">{TAX_RATE_FIELD.roundingNote}</p>
    </section>
  );
}
