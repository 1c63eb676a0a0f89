'use client';

import { useState } from 'react';
import { formatGstinInput, GSTIN_HINT, validatePhoneOptional } from '@/foundation/fields';
import { Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui';
import type { GstRegistrationType, ShopInvoiceKind } from '../../settings';
import type { EditedTextField } from '../invoiceSettingsValues';
import { Field, SelectField, SwitchRow, type TabProps } from './fields';

export function ShopDetailsTab({ values, update, kind, orgName }: TabProps & { kind: ShopInvoiceKind; orgName: string }) {
  const [phoneProblem, setPhoneProblem] = useState<string | null>(null);
  const text = (key: EditedTextField) => values.texts[key];
  const setText = (key: EditedTextField, value: string) => update((v) => ({ ...v, texts: { ...v.texts, [key]: value } }));
  return (
    <Card>
      <CardHeader>
        <CardTitle>Shop details</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-4 sm:grid-cols-2">
        <Field
          id="inv-display"
          label="Display name"
          placeholder={orgName}
          value={text('displayName')}
          onChange={(v) => setText('displayName', v)}
          hint="Shown at the top. Leave blank to use brand name or organization name."
        />
        <Field id="inv-header" label="Header title" value={text('headerTitle')} onChange={(v) => setText('headerTitle', v)} />
        <Field id="inv-address" label="Address" multiline placeholder="Shop no, street, city, PIN" value={text('address')} onChange={(v) => setText('address', v)} />
        <Field
          id="inv-phone"
          label="Phone"
          inputMode="tel"
          value={text('phone')}
          onChange={(v) => setText('phone', v)}
          onBlur={() => setPhoneProblem(validatePhoneOptional(text('phone')))}
          hint={phoneProblem ? <span className="text-destructive">{phoneProblem}</span> : 'Phone number only — 10-digit Indian mobile.'}
        />
        <Field
          id="inv-email"
          label="Email"
          inputMode="email"
          value={text('email')}
          onChange={(v) => setText('email', v)}
          hint="Valid email address only — shown on printed bills."
        />
        {kind === 'TAX' ? (
          <>
            <Field
              id="inv-gstin"
              label="Your GSTIN"
              maxLength={15}
              value={text('gstin')}
              onChange={(v) => setText('gstin', formatGstinInput(v))}
              hint={`Exactly 15 characters — ${GSTIN_HINT}`}
            />
            <Field id="inv-legal" label="Legal name on GST" value={text('legalName')} onChange={(v) => setText('legalName', v)} />
            <SelectField
              id="inv-reg"
              label="GST registration"
              value={values.registration}
              onChange={(v) => update((x) => ({ ...x, registration: v as GstRegistrationType }))}
              options={[
                ['regular', 'Regular'],
                ['composition', 'Composition'],
                ['unregistered', 'Unregistered'],
              ]}
            />
            <Field
              id="inv-pos"
              label="Place of supply state code"
              inputMode="numeric"
              maxLength={2}
              value={text('placeOfSupplyStateCode')}
              onChange={(v) => setText('placeOfSupplyStateCode', v.replace(/\D/g, '').slice(0, 2))}
              hint="First two digits of your GSTIN if left blank."
            />
            <SwitchRow
              id="inv-einvoice"
              label="E-invoice eligible"
              checked={values.eInvoiceEligible}
              onChange={(on) => update((x) => ({ ...x, eInvoiceEligible: on }))}
            />
          </>
        ) : null}
        <p className="text-xs text-muted-foreground sm:col-span-2">The shop logo is uploaded in the organisation settings (Business profile).</p>
      </CardContent>
    </Card>
  );
}
