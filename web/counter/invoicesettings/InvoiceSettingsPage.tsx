'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { formatGstinInput, normalizeGstin } from '@/foundation/fields';
import { useGuardedRun, useRegisterUnsavedForm } from '@/foundation/layout';
import { canManageOrg } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopRouter } from '@/foundation/shell';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, PageContainer, PageHeader, useToast } from '@/foundation/ui';
import { DirectPrintersCard } from '@/printing';
import { useCanAccessRetailInvoices } from '../cashier/devMode';
import { useShopStaffUi } from '../cashier/useShopStaffUi';
import type { ShopInvoiceKind } from '../settings/invoiceKind';
import { parseShopOrgSettings, resolveInvoiceSettingsForKind } from '../settings/parseShopOrgSettings';
import { resolveShopCheckoutSettings } from '../settings/checkoutSettings';
import { parsePaymentTerminalConfig } from '../settings/paymentTerminal';
import { failureTextOf } from '../submit/sendSale';
import {
  chooseScheme,
  holdMinutesForSave,
  invoiceSaveProblem,
  numberingChoiceOf,
  PRINTERS_SAVED_ON_DEVICE,
  readNextNumber,
  resolveInvoiceSettingsAccess,
  runOwnerSave,
  savedMessage,
  storedNumbering,
  terminalKeyForSave,
  terminalKeyShown,
  visibleInvoiceSettingsTabs,
  type InvoiceSettingsTabId,
  type NumberingChoice,
} from './invoiceSettingsForm';

const kindBase = (kind: ShopInvoiceKind) => `/api/v1/shop/${kind === 'RETAIL' ? 'retail-invoices' : 'tax-invoices'}`;
const SELECT = 'h-9 rounded-md border bg-background px-3 text-sm';

interface FormValues {
  displayName: string;
  phone: string;
  email: string;
  gstin: string;
  registration: string;
  footerText: string;
  numbering: NumberingChoice;
  scope: string;
  holdMinutes: string;
  qrLabel: string;
  bridgeUrl: string;
  merchantKey: string;
}

function valuesOf(settings: unknown, kind: ShopInvoiceKind): FormValues {
  const shop = parseShopOrgSettings(settings);
  const block = resolveInvoiceSettingsForKind(settings, kind);
  const raw = (settings as { shop?: Record<string, unknown> } | null)?.shop ?? {};
  const prefix = kind === 'RETAIL' ? 'retail' : 'tax';
  return {
    displayName: block.displayName ?? '',
    phone: block.phone ?? '',
    email: block.email ?? '',
    gstin: block.gstin ?? '',
    registration: block.gstRegistrationType ?? (block.gstin ? 'regular' : 'unregistered'),
    footerText: block.footerText ?? '',
    numbering: numberingChoiceOf(raw[`${prefix}BillNumberScheme`] ?? shop.billNumberScheme, raw[`${prefix}ContinuousReset`]),
    scope: typeof raw[`${prefix}BillNumberScope`] === 'string' ? String(raw[`${prefix}BillNumberScope`]) : 'per_branch',
    holdMinutes: String(resolveShopCheckoutSettings(settings).holdBillMaxMinutes),
    qrLabel: shop.defaultUpiQrLabel ?? 'Pay via this',
    bridgeUrl: parsePaymentTerminalConfig(block.paymentTerminal).bridgeUrl ?? '',
    merchantKey: '',
  };
}

export function InvoiceSettingsPage({ kind: routeKind }: { kind: ShopInvoiceKind }) {
  const role = useAuthStore((s) => s.role);
  const ui = useShopStaffUi();
  const retail = useCanAccessRetailInvoices();
  const router = useShopRouter();
  const kind: ShopInvoiceKind = routeKind === 'RETAIL' && !retail.canAccess ? 'TAX' : routeKind;
  const access = resolveInvoiceSettingsAccess(canManageOrg(role) && !ui.isOwnerPreview, ui.canConfigureDirectPrinters);
  if (access === 'none') {
    return (
      <PageContainer>
        <PageHeader title="Invoice settings" />
        <p className="mb-4 text-sm text-muted-foreground">
          You don’t have access to invoice settings. Ask the owner for billing permission if you need to set up printers on this device.
        </p>
        <Button variant="outline" onClick={() => router.push('/invoices')}>
          Back to invoices
        </Button>
      </PageContainer>
    );
  }
  return <InvoiceSettingsForm key={kind} kind={kind} owner={access === 'owner'} retailAccess={retail.canAccess} />;
}

function InvoiceSettingsForm({ kind, owner, retailAccess }: { kind: ShopInvoiceKind; owner: boolean; retailAccess: boolean }) {
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const mergeShop = useAuthStore((s) => s.mergeActiveOrgShopSettings);
  const router = useShopRouter();
  const guardedRun = useGuardedRun();
  const { toast } = useToast();
  const tabs = visibleInvoiceSettingsTabs(owner ? 'owner' : 'billing-setup', businessType === 'WHOLESALE');
  const [tab, setTab] = useState<InvoiceSettingsTabId>(owner ? 'shop' : 'printing');
  const [loaded, setLoaded] = useState(() => valuesOf(settings, kind));
  const [values, setValues] = useState(loaded);
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [nextNumber, setNextNumber] = useState('');
  const [counterNote, setCounterNote] = useState<string | null>(null);
  const terminal = parsePaymentTerminalConfig(resolveInvoiceSettingsForKind(settings, kind).paymentTerminal);
  const dirty = owner && JSON.stringify(values) !== JSON.stringify(loaded);
  const set = <K extends keyof FormValues>(key: K, value: FormValues[K]) => setValues((v) => ({ ...v, [key]: value }));

  async function saveOwner(): Promise<boolean> {
    setSaving(true);
    setProblem(null);
    const checkoutChanged = values.holdMinutes !== loaded.holdMinutes;
    const result = await runOwnerSave({
      problem: invoiceSaveProblem({ kind, phone: values.phone, email: values.email, gstin: values.gstin, registration: values.registration }),
      checkout: checkoutChanged
        ? async () => {
            const rules = { ...resolveShopCheckoutSettings(settings), holdBillMaxMinutes: holdMinutesForSave(values.holdMinutes) };
            const answer = await apiFetch<Record<string, unknown>>('/api/v1/shop/checkout-settings', { method: 'PATCH', body: JSON.stringify(rules) });
            mergeShop({ checkout: answer });
          }
        : null,
      settings: async () => {
        const key = terminalKeyForSave(values.merchantKey, terminal.hasMerchantKey);
        const invoice: Record<string, unknown> = {
          ...(values.displayName.trim() ? { displayName: values.displayName.trim() } : {}),
          ...(values.phone.trim() ? { phone: values.phone.trim() } : {}),
          ...(values.email.trim() ? { email: values.email.trim().toLowerCase() } : {}),
          ...(normalizeGstin(values.gstin) ? { gstin: normalizeGstin(values.gstin) } : {}),
          ...(values.footerText.trim() ? { footerText: values.footerText.trim() } : {}),
          gstRegistrationType: values.registration,
          paymentTerminal: { ...terminal, bridgeUrl: values.bridgeUrl.trim() || undefined, ...(key ? { merchantKey: key } : {}) },
        };
        const answer = await apiFetch<{ settings: { shop?: Record<string, unknown> } }>(`${kindBase(kind)}/settings`, {
          method: 'PATCH',
          body: JSON.stringify({
            invoice,
            ...storedNumbering(values.numbering),
            billNumberScope: values.scope,
            defaultUpiQrLabel: values.qrLabel.trim() || 'Pay via this',
          }),
        });
        if (answer.settings?.shop) mergeShop(answer.settings.shop);
      },
    });
    setSaving(false);
    if (!result.ok) {
      setProblem(result.message);
      return false;
    }
    const next = { ...values, merchantKey: '' };
    setLoaded(next);
    setValues(next);
    toast({ title: savedMessage(tab, kind), variant: 'success' });
    return true;
  }

  useRegisterUnsavedForm({
    isDirty: dirty,
    save: saveOwner,
    discard: () => setValues(loaded),
    message: 'Invoice settings have unsaved changes.',
  });

  async function setCounter() {
    const read = readNextNumber(nextNumber);
    if ('problem' in read) return setCounterNote(read.problem);
    try {
      await apiFetch(`${kindBase(kind)}/counter`, { method: 'POST', body: JSON.stringify({ nextNumber: read.value }) });
      setCounterNote(`Next ${kind === 'RETAIL' ? 'retail' : 'tax'} number set to ${read.value}`);
    } catch (error) {
      setCounterNote(failureTextOf(error, 'Could not set the next number'));
    }
  }

  const title = owner ? (kind === 'RETAIL' ? 'Retail invoice settings' : 'Tax invoice settings') : 'Billing setup';
  const description = owner
    ? retailAccess
      ? 'Configure tax and retail invoices separately — preview updates live on the right'
      : 'Preview updates live on the right'
    : 'Printers for this device, plus view-only UPI ID and Card machine. Owner sets UPI/Card with their login password.';
  const headerButton = owner ? (
    <Button onClick={() => void saveOwner()} disabled={saving}>
      {saving ? 'Saving…' : 'Save settings'}
    </Button>
  ) : tab === 'printing' ? (
    <Button onClick={() => toast({ title: PRINTERS_SAVED_ON_DEVICE, variant: 'success' })}>Save printers</Button>
  ) : (
    <span className="text-sm text-muted-foreground">View only</span>
  );

  return (
    <PageContainer>
      <PageHeader
        title={title}
        description={description}
        actions={
          <>
            <Button variant="outline" onClick={() => router.push(kind === 'RETAIL' ? '/invoices/retail' : '/invoices')}>
              {kind === 'RETAIL' ? 'Back to retail invoices' : 'Back to tax invoices'}
            </Button>
            {headerButton}
          </>
        }
      />
      <div role="tablist" aria-label="Invoice settings" className="mb-4 flex flex-wrap gap-1 border-b">
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            onClick={() => guardedRun(() => setTab(t.id))}
            className={`-mb-px border-b-2 px-3 py-2 text-sm font-medium ${tab === t.id ? 'border-primary text-foreground' : 'border-transparent text-muted-foreground hover:text-foreground'}`}
          >
            {t.label}
          </button>
        ))}
      </div>
      {problem ? (
        <p role="alert" className="mb-4 text-sm text-destructive">
          {problem}
        </p>
      ) : null}
      <div className="max-w-3xl">
        {tab === 'printing' ? <DirectPrintersCard invoiceKind={kind} deviceOnly={!owner} /> : null}
        {tab === 'shop' ? (
          <Card>
            <CardHeader>
              <CardTitle>Shop details</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4 sm:grid-cols-2">
              <Field id="inv-display" label="Display name" value={values.displayName} onChange={(v) => set('displayName', v)} />
              <Field id="inv-phone" label="Phone" value={values.phone} onChange={(v) => set('phone', v)} hint="Phone number only — 10-digit Indian mobile." />
              <Field id="inv-email" label="Email" value={values.email} onChange={(v) => set('email', v)} hint="Valid email address only — shown on printed bills." />
              {kind === 'TAX' ? (
                <>
                  <Field id="inv-gstin" label="Your GSTIN" value={values.gstin} onChange={(v) => set('gstin', formatGstinInput(v))} />
                  <div className="grid gap-1">
                    <Label htmlFor="inv-reg">GST registration</Label>
                    <select id="inv-reg" className={SELECT} value={values.registration} onChange={(e) => set('registration', e.target.value)}>
                      <option value="regular">Regular</option>
                      <option value="composition">Composition</option>
                      <option value="unregistered">Unregistered</option>
                    </select>
                  </div>
                </>
              ) : null}
            </CardContent>
          </Card>
        ) : null}
        {tab === 'checkout' ? (
          <Card>
            <CardHeader>
              <CardTitle>Invoice &amp; checkout</CardTitle>
            </CardHeader>
            <CardContent>
              <Field id="inv-hold" label="Hold bill duration (minutes)" value={values.holdMinutes} onChange={(v) => set('holdMinutes', v)} hint="Maximum 24h (1440 minutes)." />
            </CardContent>
          </Card>
        ) : null}
        {tab === 'receipt' ? (
          <Card>
            <CardHeader>
              <CardTitle>Receipt layout</CardTitle>
            </CardHeader>
            <CardContent>
              <Field id="inv-footer" label="Footer message" value={values.footerText} onChange={(v) => set('footerText', v)} />
            </CardContent>
          </Card>
        ) : null}
        {tab === 'numbering' ? (
          <Card>
            <CardHeader>
              <CardTitle>{kind === 'RETAIL' ? 'Bill numbering · Retail' : 'Bill numbering · Tax / GST'}</CardTitle>
              <p className="text-sm text-muted-foreground">Numbering for this invoice type only — independent from the other type.</p>
            </CardHeader>
            <CardContent className="grid gap-4">
              <Choice
                legend="Branch series"
                value={values.scope}
                onChange={(v) => set('scope', v)}
                options={[
                  ['global', 'All branches — single series'],
                  ['per_branch', 'Different branches — different series'],
                ]}
              />
              <Choice
                legend="Numbering scheme"
                value={values.numbering.scheme}
                onChange={(v) => set('numbering', chooseScheme(values.numbering, v as NumberingChoice['scheme']))}
                options={[
                  ['continuous', 'Continuous series'],
                  ['daily', 'Daily reset'],
                  ['custom', 'Custom format'],
                ]}
              />
              {values.numbering.scheme === 'continuous' ? (
                <Choice
                  legend="When does the series reset?"
                  value={values.numbering.reset}
                  onChange={(v) => set('numbering', { ...values.numbering, reset: v === 'never' ? 'never' : 'fiscal_year' })}
                  options={[
                    ['fiscal_year', 'Each financial year (recommended)'],
                    ['never', 'Never'],
                  ]}
                />
              ) : null}
              <div className="grid gap-1">
                <Label htmlFor="inv-next">{kind === 'RETAIL' ? 'Set next number (retail series)' : 'Set next number (tax series)'}</Label>
                <div className="flex gap-2">
                  <Input id="inv-next" inputMode="numeric" value={nextNumber} onChange={(e) => setNextNumber(e.target.value)} className="w-40" />
                  <Button variant="outline" onClick={() => void setCounter()}>
                    Set
                  </Button>
                </div>
                {counterNote ? <p className="text-sm" role="status">{counterNote}</p> : null}
                <p className="text-xs text-muted-foreground">
                  Once a bill number is issued it cannot be reused. You cannot set the next number below one already used — that would create duplicate bills.
                </p>
              </div>
            </CardContent>
          </Card>
        ) : null}
        {tab === 'payments' ? (
          <Card>
            <CardHeader>
              <CardTitle>Card machine</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-4">
              <Field id="inv-bridge" label="Bridge URL" value={values.bridgeUrl} readOnly={!owner} onChange={(v) => set('bridgeUrl', v)} hint="Local middleware for wired USB or vendor SDK (Pine Labs, Razorpay, etc.)." />
              <Field
                id="inv-mkey"
                label="Merchant key"
                type="password"
                readOnly={!owner}
                value={terminalKeyShown(values.merchantKey, terminal.hasMerchantKey)}
                onChange={(v) => set('merchantKey', v.replace(/\*/g, ''))}
                hint="Stored securely on the server; never shown again after save."
              />
            </CardContent>
          </Card>
        ) : null}
        {tab === 'upi' ? (
          <Card>
            <CardHeader>
              <CardTitle>UPI ID</CardTitle>
            </CardHeader>
            <CardContent className="grid gap-2">
              <Field id="inv-qr" label="Payment QR label" value={values.qrLabel} readOnly={!owner} onChange={(v) => set('qrLabel', v)} />
              <p className="text-sm text-muted-foreground">
                The payment QR uses the cashier&apos;s personal UPI ID when set, otherwise this branch default. It appears on every bill, not only UPI payments.
              </p>
              {!owner ? <p className="text-sm text-muted-foreground">View only — owner sets this on Staff → People → Edit profile.</p> : null}
            </CardContent>
          </Card>
        ) : null}
        {tab === 'whatsapp' ? (
          <Card>
            <CardHeader>
              <CardTitle>WhatsApp invoice delivery</CardTitle>
            </CardHeader>
            <CardContent>
              <p className="text-sm text-muted-foreground">
                WhatsApp Cloud API is not provisioned for this shop yet. Contact Dravelle support to connect your business number and approved invoice template.
              </p>
            </CardContent>
          </Card>
        ) : null}
      </div>
    </PageContainer>
  );
}

function Field(props: { id: string; label: string; value: string; onChange(v: string): void; hint?: string; type?: string; readOnly?: boolean }) {
  return (
    <div className="grid gap-1">
      <Label htmlFor={props.id}>{props.label}</Label>
      <Input id={props.id} type={props.type ?? 'text'} value={props.value} readOnly={props.readOnly} onChange={(e) => props.onChange(e.target.value)} />
      {props.hint ? <p className="text-xs text-muted-foreground">{props.hint}</p> : null}
    </div>
  );
}

function Choice({ legend, value, onChange, options }: { legend: string; value: string; onChange(v: string): void; options: [string, string][] }) {
  return (
    <fieldset className="grid gap-1">
      <legend className="mb-1 text-sm font-medium">{legend}</legend>
      {options.map(([id, label]) => (
        <label key={id} className="flex items-center gap-2 text-sm">
          <input type="radio" name={legend} value={id} checked={value === id} onChange={() => onChange(id)} />
          {label}
        </label>
      ))}
    </fieldset>
  );
}
