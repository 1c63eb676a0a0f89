'use client';

import { useState } from 'react';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/foundation/ui';
import { NumberField, SwitchRow } from './ProgrammeFields';
import { SaveButton, type ProgrammeFormProps } from './ProgrammeTab';
import { loyaltyExample, loyaltyFormOf, loyaltySaveBody, type LoyaltyForm } from './programmeForms';
import type { LoyaltyProgram } from './programmes';

const OPTIONS: readonly { key: keyof LoyaltyForm; label: string }[] = [
  { key: 'earnOnDiscountedItems', label: 'Earn on discounted items' },
  { key: 'earnOnMembershipFee', label: 'Earn on membership fee' },
  { key: 'earnOnGiftCardPurchase', label: 'Earn on gift card purchase' },
  { key: 'earnOnWalletTopUp', label: 'Earn on wallet top-up' },
  { key: 'redeemOnDiscountedItems', label: 'Redeem on discounted items' },
];

export function LoyaltyTab({ program, readOnly, save, saving }: ProgrammeFormProps<LoyaltyProgram>) {
  const [form, setForm] = useState(() => loyaltyFormOf(program));
  const set = (change: Partial<LoyaltyForm>) => setForm((f) => ({ ...f, ...change }));
  const field = (key: keyof LoyaltyForm, label: string, extra: { placeholder?: string; max?: number } = {}) => (
    <NumberField id={`loyalty-${key}`} label={label} value={String(form[key])} disabled={readOnly} onChange={(value) => set({ [key]: value })} {...extra} />
  );
  return (
    <Card>
      <CardHeader>
        <CardTitle>Loyalty program</CardTitle>
        <CardDescription>Customers earn points on purchases and redeem them as rupees off future bills.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-5">
        <SwitchRow id="loyalty-enabled" label="Enable loyalty points" checked={form.enabled} disabled={readOnly} onChange={(enabled) => set({ enabled })} />
        <section className="space-y-2">
          <h3 className="text-sm font-semibold">Earn rules</h3>
          <div className="grid gap-3 sm:grid-cols-2">
            {field('earnAmount', 'Spend amount (₹)')}
            {field('earnPoints', 'Points earned')}
          </div>
          <p className="text-xs text-muted-foreground">{loyaltyExample(form)}</p>
        </section>
        <section className="space-y-2">
          <h3 className="text-sm font-semibold">Redeem rules</h3>
          <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
            {field('redeemPoints', 'Points to redeem')}
            {field('redeemValue', 'Worth (₹)')}
            {field('minRedeemPoints', 'Minimum points to redeem')}
            {field('maxRedeemPointsPerInvoice', 'Max points per bill (optional)', { placeholder: 'No limit' })}
            {field('maxRedeemBillPercent', 'Max % of bill (optional)', { placeholder: 'No limit', max: 100 })}
            {field('minBillAmount', 'Minimum bill for redeem (₹, optional)', { placeholder: 'Any bill' })}
            {field('pointExpiryDays', 'Points expire after (days, optional)', { placeholder: 'Never expire' })}
          </div>
        </section>
        <section className="space-y-1">
          <h3 className="text-sm font-semibold">Earning &amp; redeeming options</h3>
          {OPTIONS.map((option) => (
            <SwitchRow
              key={option.key}
              id={`loyalty-${option.key}`}
              label={option.label}
              checked={form[option.key] === true}
              disabled={readOnly}
              onChange={(checked) => set({ [option.key]: checked })}
            />
          ))}
        </section>
        <SaveButton label="Save loyalty" readOnly={readOnly} saving={saving} onClick={() => save(loyaltySaveBody(form))} />
      </CardContent>
    </Card>
  );
}
