'use client';

import { useState } from 'react';
import {
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/foundation/ui';
import { formatHoldBillMaxLabel, type BooleanCheckoutRule, type InvoiceEditWindow } from '../../settings';
import { holdMinutesForSave } from '../invoiceSettingsForm';
import type { InvoiceFormValues } from '../invoiceSettingsValues';
import { Field, SelectField, SwitchRow, type TabProps } from './fields';

const RULE_TEXTS: readonly { rule: BooleanCheckoutRule; label: string; hint: string; needs?: BooleanCheckoutRule }[] = [
  {
    rule: 'allowPerLineBillDiscount',
    label: 'Per-item discount on bill',
    hint: 'When on, cashiers can tap the pencil on a cart line and add extra % or ₹ off for that item on this invoice only.',
  },
  {
    rule: 'allowBlankManualItemName',
    label: 'Blank manual item name',
    hint: 'On full invoice, add lines with rate only — bill shows 1, 2, 3… when name is left empty (off-the-shelf items not in inventory).',
  },
  {
    rule: 'allowNegativeStock',
    label: 'Allow negative stock on bills',
    hint: 'When on, cashiers can sell more than on-hand quantity — inventory may show minus until you restock or adjust stock.',
  },
  {
    rule: 'allowGoodwillExchange',
    label: 'Goodwill exchange (no original bill)',
    hint: "When on, retail bills can take items back without a bill number. Credit uses catalog net (MRP after the product's discount). Retail is included automatically.",
  },
  {
    rule: 'allowGoodwillExchangeOnTaxInvoices',
    label: 'Tax invoices only',
    hint: 'Extra switch for GST / tax bills. Retail already has goodwill when the option above is on. Leave this off unless tax invoices should allow no-bill exchange.',
    needs: 'allowGoodwillExchange',
  },
  {
    rule: 'requireCustomerPhone',
    label: 'Phone number mandatory',
    hint: 'Checkout fails if customer phone is empty (linked customer phone counts).',
  },
  {
    rule: 'requireCustomerNameWhenPhone',
    label: 'Name required when phone is entered',
    hint: 'Off by default — walk-in with mobile only is allowed. Turn on for WhatsApp or CRM hygiene.',
  },
  { rule: 'collectCustomerAddress', label: 'Collect billing address', hint: 'Show address field on the invoice form.' },
  {
    rule: 'requireCustomerAddress',
    label: 'Address mandatory',
    hint: 'Only when address field is shown.',
    needs: 'collectCustomerAddress',
  },
];

type PreviewQuestion = null | 'on' | 'off';

function withRule(values: InvoiceFormValues, rule: BooleanCheckoutRule, on: boolean): InvoiceFormValues {
  return { ...values, checkout: { ...values.checkout, [rule]: on } };
}

/** The counter's rules: hold time, live previews, and the switches the counter reads at checkout. */
export function CheckoutTab({ values, update }: TabProps) {
  const [question, setQuestion] = useState<PreviewQuestion>(null);
  const rules = values.checkout;
  const setRule = (rule: BooleanCheckoutRule, on: boolean) => update((v) => withRule(v, rule, on));

  function changeFullPreview(on: boolean) {
    setRule('invoiceReviewBeforeSubmit', on);
    setQuestion(on ? 'on' : 'off');
  }
  function answer(both: boolean) {
    if (both && question) setRule('counterInvoiceReviewBeforeSubmit', question === 'on');
    setQuestion(null);
  }
  const policy = values.adminPolicy;
  const setPolicy = (change: Partial<InvoiceFormValues['adminPolicy']>) =>
    update((v) => ({ ...v, adminPolicy: { ...v.adminPolicy, ...change } }));

  return (
    <div className="grid gap-4">
      <Card>
        <CardHeader>
          <CardTitle>Invoice &amp; checkout</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-2">
          <Field
            id="inv-hold"
            label="Hold bill duration (minutes)"
            inputMode="numeric"
            value={values.holdMinutes}
            onChange={(v) => update((x) => ({ ...x, holdMinutes: v }))}
            hint={`Maximum 24h (1440 minutes). Current: up to ${formatHoldBillMaxLabel(holdMinutesForSave(values.holdMinutes))}.`}
          />
          <p className="mt-2 text-sm font-medium">Live bill preview while billing</p>
          <SwitchRow
            id="chk-full-preview"
            label="Full invoice"
            hint="On: live tax invoice on the left (desktop). Off: editable bill-items panel on the left instead."
            checked={rules.invoiceReviewBeforeSubmit}
            onChange={changeFullPreview}
          />
          <SwitchRow
            id="chk-counter-preview"
            label="Counter mode"
            hint="On: live receipt preview while scanning (wide counter layout). Off: counter stays wide without a side preview rail."
            checked={rules.counterInvoiceReviewBeforeSubmit}
            onChange={(on) => setRule('counterInvoiceReviewBeforeSubmit', on)}
          />
          {RULE_TEXTS.map(({ rule, label, hint, needs }) =>
            needs && !rules[needs] ? null : (
              <SwitchRow
                key={rule}
                id={`chk-${rule}`}
                label={label}
                hint={hint}
                indent={Boolean(needs)}
                checked={rules[rule]}
                onChange={(on) => setRule(rule, on)}
              />
            ),
          )}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Owner invoice controls</CardTitle>
          <CardDescription>
            Only the shop owner can edit invoices or set a custom bill date and number. This cannot be given to staff. After GST for a month is
            frozen (Books monthly close / GSTR freeze), bills in that month cannot be edited.
          </CardDescription>
        </CardHeader>
        <CardContent className="grid gap-2">
          <SwitchRow
            id="adm-edit"
            label="Allow editing saved invoices"
            hint="Tax invoices — in-place edit with audit trail"
            checked={policy.allowEdit}
            onChange={(on) => setPolicy({ allowEdit: on })}
          />
          {policy.allowEdit ? (
            <SelectField
              id="adm-window"
              label="How far back can invoices be edited?"
              value={String(policy.editWindow)}
              onChange={(v) => setPolicy({ editWindow: (v === 'all' ? 'all' : Number(v)) as InvoiceEditWindow })}
              options={[
                ['30', 'Last 30 days'],
                ['45', 'Last 45 days'],
                ['all', 'All bills'],
              ]}
              hint="Still blocked when GST is frozen, IRN exists, or returns are recorded"
            />
          ) : null}
          <SwitchRow
            id="adm-custom"
            label="Custom bill date, time, and sequence"
            hint="When creating a new bill, owner can pick date/time and sequence number"
            checked={policy.allowCustomDateAndSequence}
            onChange={(on) => setPolicy({ allowCustomDateAndSequence: on })}
          />
        </CardContent>
      </Card>
      <Dialog open={question !== null} onOpenChange={(open) => (open ? null : setQuestion(null))}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>{question === 'off' ? 'Turn off counter preview too?' : 'Turn on counter preview too?'}</DialogTitle>
            <DialogDescription>
              {question === 'off'
                ? 'You turned off live preview for full invoice. Do you also want counter mode preview off?'
                : 'You turned on live preview for full invoice. Do you also want counter mode preview on?'}
            </DialogDescription>
          </DialogHeader>
          <DialogFooter>
            <Button variant="outline" onClick={() => answer(false)}>
              Keep counter as is
            </Button>
            <Button onClick={() => answer(true)}>{question === 'off' ? 'Both off' : 'Both on'}</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}
