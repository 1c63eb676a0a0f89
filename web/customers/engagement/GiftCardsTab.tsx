'use client';

import { useState } from 'react';
import { Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/foundation/ui';
import { ChoiceField, NumberField, SwitchRow } from './ProgrammeFields';
import { SaveButton, type ProgrammeFormProps } from './ProgrammeTab';
import { GIFT_CARD_REFUND_POLICIES, giftCardFormOf, giftCardSaveBody, type GiftCardForm } from './programmeForms';
import type { GiftCardProgram } from './programmes';

export function GiftCardsTab({ program, readOnly, save, saving }: ProgrammeFormProps<GiftCardProgram>) {
  const [form, setForm] = useState(() => giftCardFormOf(program));
  const set = (change: Partial<GiftCardForm>) => setForm((f) => ({ ...f, ...change }));
  return (
    <Card>
      <CardHeader>
        <CardTitle>Gift cards</CardTitle>
        <CardDescription>Issue prepaid gift cards customers can redeem on future purchases.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <SwitchRow id="gift-enabled" label="Enable gift cards" checked={form.enabled} disabled={readOnly} onChange={(enabled) => set({ enabled })} />
        <div className="grid gap-3 sm:grid-cols-2">
          <NumberField id="gift-min" label="Minimum amount (₹, optional)" value={form.minAmount} disabled={readOnly} onChange={(minAmount) => set({ minAmount })} />
          <NumberField id="gift-max" label="Maximum amount (₹, optional)" value={form.maxAmount} disabled={readOnly} onChange={(maxAmount) => set({ maxAmount })} />
          <div className="space-y-1 sm:col-span-2">
            <Label htmlFor="gift-fixed">Fixed amounts (₹, comma-separated)</Label>
            <Input id="gift-fixed" value={form.fixedAmounts} placeholder="500, 1000, 2000" disabled={readOnly} onChange={(e) => set({ fixedAmounts: e.target.value })} />
          </div>
          <NumberField
            id="gift-expiry"
            label="Default expiry (days, optional)"
            value={form.defaultExpiryDays}
            placeholder="Never expire"
            disabled={readOnly}
            onChange={(defaultExpiryDays) => set({ defaultExpiryDays })}
          />
          <ChoiceField id="gift-refund" label="Refund policy" value={form.refundPolicy} options={GIFT_CARD_REFUND_POLICIES} disabled={readOnly} onChange={(refundPolicy) => set({ refundPolicy })} />
        </div>
        <SwitchRow id="gift-custom" label="Allow custom amount at issue" checked={form.allowCustomAmount} disabled={readOnly} onChange={(allowCustomAmount) => set({ allowCustomAmount })} />
        <SwitchRow
          id="gift-combine"
          label="Combine with other discounts"
          hint="When off, gift card payment cannot stack with bill discounts."
          checked={form.combineWithDiscounts}
          disabled={readOnly}
          onChange={(combineWithDiscounts) => set({ combineWithDiscounts })}
        />
        <SaveButton label="Save gift cards" readOnly={readOnly} saving={saving} onClick={() => save(giftCardSaveBody(form))} />
      </CardContent>
    </Card>
  );
}
