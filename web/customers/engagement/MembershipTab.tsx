'use client';

import { useState } from 'react';
import { Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/foundation/ui';
import type { MembershipBenefitScopeKind, MembershipDiscountKind, MembershipProgram, MembershipStackMode } from '../membership';
import { MembershipScopePicker } from './MembershipScopePicker';
import { ChoiceField, NumberField, SwitchRow } from './ProgrammeFields';
import { SaveButton, type ProgrammeFormProps } from './ProgrammeTab';
import { MEMBERSHIP_TIER_TITLES, membershipFormOf, membershipSaveBody, type MembershipForm, type MembershipTierForm, type MembershipTierKey } from './programmeForms';

const KINDS: readonly { value: MembershipDiscountKind; label: string }[] = [
  { value: 'PERCENT_DISCOUNT', label: 'Percentage off' },
  { value: 'FIXED_DISCOUNT', label: 'Fixed ₹ off per bill' },
];
const STACKS: readonly { value: MembershipStackMode; label: string }[] = [
  { value: 'ADD_ON', label: 'Add-on — extra on top of catalog/offer discounts' },
  { value: 'FLAT', label: 'Flat — based on original rate (MRP), stacks with other discounts' },
];
const STACK_EXAMPLES: Readonly<Record<MembershipStackMode, string>> = {
  ADD_ON: 'Example: item already 20% off, member 10% gives another 10% on the discounted amount.',
  FLAT: 'Example: item already 20% off, member 10% gives 10% of the original price as extra off.',
};
const SCOPES: readonly { value: MembershipBenefitScopeKind; label: string }[] = [
  { value: 'ENTIRE_BILL', label: 'Entire bill' },
  { value: 'ENTIRE_BILL_EXCLUDE', label: 'Entire bill, except selected items' },
  { value: 'CATEGORY', label: 'Selected categories only' },
  { value: 'PRODUCT', label: 'Selected products only' },
];

function TierCard({ tierKey, title, tier, readOnly, onChange }: { tierKey: MembershipTierKey; title: string; tier: MembershipTierForm; readOnly: boolean; onChange: (tier: MembershipTierForm) => void }) {
  const set = (change: Partial<MembershipTierForm>) => onChange({ ...tier, ...change });
  const id = (name: string) => `tier-${tierKey}-${name}`;
  const custom = tierKey === 'CUSTOM_1' || tierKey === 'CUSTOM_2';
  return (
    <Card data-testid={`tier-${tierKey}`}>
      <CardHeader className="pb-2">
        <CardTitle className="text-base">{title}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3">
        <SwitchRow
          id={id('enabled')}
          label={`Offer ${title.toLowerCase()}`}
          hint="Customers can enroll at the counter when this tier is on."
          checked={tier.enabled}
          disabled={readOnly}
          onChange={(enabled) => set({ enabled })}
        />
        {tier.enabled ? (
          <>
            <div className="grid gap-3 sm:grid-cols-2">
              <div className="space-y-1">
                <Label htmlFor={id('name')}>Display name</Label>
                <Input id={id('name')} value={tier.name} disabled={readOnly} onChange={(e) => set({ name: e.target.value })} />
              </div>
              <NumberField id={id('fee')} label="Joining fee (₹)" value={tier.fee} disabled={readOnly} onChange={(fee) => set({ fee })} />
              {custom ? (
                <NumberField
                  id={id('days')}
                  label="Validity (days)"
                  min={1}
                  max={3650}
                  step="1"
                  value={tier.durationDays}
                  disabled={readOnly}
                  hint="Membership ends after this many days from the start date (renewals extend by the same period)."
                  onChange={(durationDays) => set({ durationDays })}
                />
              ) : null}
              <ChoiceField id={id('kind')} label="Member discount type" value={tier.discountKind} options={KINDS} disabled={readOnly} onChange={(discountKind) => set({ discountKind })} />
              {tier.discountKind === 'PERCENT_DISCOUNT' ? (
                <NumberField id={id('percent')} label="Discount (%)" max={100} step="0.01" value={tier.discountPercent} disabled={readOnly} onChange={(discountPercent) => set({ discountPercent })} />
              ) : (
                <NumberField id={id('value')} label="Discount (₹)" value={tier.discountValue} disabled={readOnly} onChange={(discountValue) => set({ discountValue })} />
              )}
            </div>
            <div className="space-y-1">
              <ChoiceField id={id('stack')} label="How it combines with other discounts" value={tier.stackMode} options={STACKS} disabled={readOnly} onChange={(stackMode) => set({ stackMode })} />
              <p className="text-xs text-muted-foreground">{STACK_EXAMPLES[tier.stackMode]}</p>
            </div>
            <ChoiceField id={id('scope')} label="Discount applies to" value={tier.benefitScope} options={SCOPES} disabled={readOnly} onChange={(benefitScope) => set({ benefitScope })} />
            <MembershipScopePicker kind={tier.benefitScope} scope={tier.scope} disabled={readOnly} onChange={(scope) => set({ scope })} />
          </>
        ) : null}
      </CardContent>
    </Card>
  );
}

export function MembershipTab({ program, readOnly, save, saving }: ProgrammeFormProps<MembershipProgram>) {
  const [form, setForm] = useState(() => membershipFormOf(program));
  const set = (change: Partial<MembershipForm>) => setForm((f) => ({ ...f, ...change }));
  return (
    <div className="space-y-4">
      <Card>
        <CardHeader>
          <CardTitle>Membership program</CardTitle>
          <CardDescription>When off, staff cannot enroll or renew members at the counter.</CardDescription>
        </CardHeader>
        <CardContent>
          <SwitchRow id="membership-enabled" label="Enable membership" checked={form.enabled} disabled={readOnly} onChange={(enabled) => set({ enabled })} />
        </CardContent>
      </Card>
      <div className="grid gap-4 xl:grid-cols-2">
        {MEMBERSHIP_TIER_TITLES.map(({ key, title }) => (
          <TierCard
            key={key}
            tierKey={key}
            title={title}
            tier={form.tiers[key]}
            readOnly={readOnly}
            onChange={(tier) => setForm((f) => ({ ...f, tiers: { ...f.tiers, [key]: tier } }))}
          />
        ))}
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <Card>
          <CardHeader className="pb-2">
            <CardTitle className="text-base">Physical membership card</CardTitle>
          </CardHeader>
          <CardContent>
            <SwitchRow
              id="membership-card"
              label="Collect card number"
              checked={form.physicalCardEnabled}
              disabled={readOnly}
              onChange={(physicalCardEnabled) => set({ physicalCardEnabled, ...(physicalCardEnabled ? {} : { physicalCardRequired: false }) })}
            />
            {form.physicalCardEnabled ? (
              <SwitchRow id="membership-card-required" label="Card number is required" checked={form.physicalCardRequired} disabled={readOnly} onChange={(physicalCardRequired) => set({ physicalCardRequired })} />
            ) : null}
          </CardContent>
        </Card>
        <Card>
          <CardHeader className="pb-2">
            <CardTitle className="text-base">Renewals</CardTitle>
          </CardHeader>
          <CardContent className="space-y-2">
            <SwitchRow id="renew-before" label="Allow renewal before expiry" checked={form.allowRenewBeforeExpiry} disabled={readOnly} onChange={(allowRenewBeforeExpiry) => set({ allowRenewBeforeExpiry })} />
            <SwitchRow id="renew-after" label="Allow renewal after expiry" checked={form.allowRenewAfterExpiry} disabled={readOnly} onChange={(allowRenewAfterExpiry) => set({ allowRenewAfterExpiry })} />
            <NumberField
              id="membership-warning"
              label="Notify owner and sales staff this many days before yearly expiry"
              min={30}
              step="1"
              value={form.expiringSoonDays}
              disabled={readOnly}
              onChange={(expiringSoonDays) => set({ expiringSoonDays })}
            />
          </CardContent>
        </Card>
      </div>
      <SaveButton label="Save membership" readOnly={readOnly} saving={saving} onClick={() => save(membershipSaveBody(form))} />
    </div>
  );
}
