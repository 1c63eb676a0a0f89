'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Button, Input, Label, Switch, useToast } from '@/foundation/ui';
import { resolveInvoiceSettingsForKind } from '../settings/parseShopOrgSettings';
import { parsePaymentTerminalConfig, type PaymentTerminalConfig, type TerminalEnvironment } from '../settings/paymentTerminal';
import { TERMINAL_PROVIDER_CATALOG, terminalProviderMeta, type TerminalCredentialField, type TerminalProviderId } from '../settings/terminalProviders';
import { terminalKeyForSave, terminalKeyShown } from './invoiceSettingsForm';
import { terminalValuesOf, type TerminalValues } from './invoiceSettingsValues';

// The staff form edits the same fields as the settings page's card machine tab.
export { terminalValuesOf as terminalFormOf, type TerminalValues as TerminalForm } from './invoiceSettingsValues';

/**
 * The card machine as saved into the tax invoice settings: each key newly typed, or the mask
 * when one is stored so the cloud keeps it; an empty text is sent as null so it is cleared.
 */
export function terminalConfigForSave(form: TerminalValues, stored: PaymentTerminalConfig): Record<string, unknown> {
  const text = (value: string) => (value.trim() === '' ? null : value.trim());
  const merchantKey = terminalKeyForSave(form.merchantKey, stored.hasMerchantKey);
  const bridgeApiKey = terminalKeyForSave(form.bridgeApiKey, stored.hasBridgeApiKey);
  return {
    provider: form.provider,
    // Only a real machine can be on.
    enabled: form.provider !== 'none' && form.enabled,
    autoCollect: stored.autoCollect,
    environment: form.environment,
    mid: text(form.mid),
    clientId: text(form.clientId),
    terminalId: text(form.terminalId),
    storeId: text(form.storeId),
    bridgeUrl: text(form.bridgeUrl),
    ...(merchantKey ? { merchantKey } : {}),
    ...(bridgeApiKey ? { bridgeApiKey } : {}),
  };
}

const FIELD_LABEL: Record<Exclude<TerminalCredentialField, 'merchantKey' | 'bridgeApiKey'>, string> = {
  mid: 'Merchant ID (MID)',
  clientId: 'Client ID',
  terminalId: 'Terminal ID (TID)',
  bridgeUrl: 'Bridge URL',
};

const selectClass = 'h-9 rounded-md border bg-background px-3 text-sm';

/** The shop-wide card machine, saved into the tax invoice settings ("Save card machine"). */
export function PaymentTerminalPanel({ canEdit }: { canEdit: boolean }) {
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const mergeShop = useAuthStore((s) => s.mergeActiveOrgShopSettings);
  const { toast } = useToast();
  const stored = parsePaymentTerminalConfig(resolveInvoiceSettingsForKind(settings, 'TAX').paymentTerminal);
  const [form, setForm] = useState<TerminalValues>(() => terminalValuesOf(stored));
  const [saving, setSaving] = useState(false);
  const set = <K extends keyof TerminalValues>(key: K, value: TerminalValues[K]) => setForm((f) => ({ ...f, [key]: value }));
  const meta = terminalProviderMeta(form.provider);
  const fields = meta.credentialFields;

  async function save() {
    setSaving(true);
    try {
      const answer = await apiFetch<{ settings?: { shop?: Record<string, unknown> } }>('/api/v1/shop/tax-invoices/settings', {
        method: 'PATCH',
        body: JSON.stringify({ invoice: { paymentTerminal: terminalConfigForSave(form, stored) } }),
      });
      if (answer.settings?.shop) mergeShop(answer.settings.shop);
      setForm((f) => ({ ...f, merchantKey: '', bridgeApiKey: '' }));
      toast({ title: 'Card machine saved', variant: 'success' });
    } catch (error) {
      toast({ title: 'Could not save card machine', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  }

  const keyField = (id: 'merchantKey' | 'bridgeApiKey', label: string, hasStored: boolean, hint?: string) => (
    <div className="grid gap-1">
      <Label htmlFor={`terminal-${id}`}>{label}</Label>
      <Input
        id={`terminal-${id}`}
        type="password"
        autoComplete="off"
        readOnly={!canEdit}
        value={terminalKeyShown(form[id], hasStored)}
        // The mask is shown, never sent as a typed key.
        onChange={(e) => set(id, e.target.value.replace(/\*/g, ''))}
      />
      {hint ? <p className="text-xs text-muted-foreground">{hint}</p> : null}
    </div>
  );

  return (
    <section className="grid gap-3 rounded-md border p-3" aria-label="Card machine">
      <p className="text-sm font-medium">Card machine</p>
      <div className="grid gap-1">
        <Label htmlFor="terminal-provider">Provider</Label>
        <select
          id="terminal-provider"
          className={selectClass}
          disabled={!canEdit}
          value={form.provider}
          onChange={(e) => set('provider', e.target.value as TerminalProviderId)}
        >
          {TERMINAL_PROVIDER_CATALOG.map((p) => (
            <option key={p.id} value={p.id}>
              {p.label}
            </option>
          ))}
        </select>
        <p className="text-xs text-muted-foreground">{meta.description}</p>
      </div>
      {form.provider !== 'none' ? (
        <>
          <div className="flex items-start justify-between gap-3">
            <div>
              <Label htmlFor="terminal-enabled">POS on Card / UPI</Label>
              <p className="text-xs text-muted-foreground">When enabled, Card and UPI bills wait for the machine before saving and printing</p>
            </div>
            <Switch id="terminal-enabled" checked={form.enabled} disabled={!canEdit} onCheckedChange={(on) => set('enabled', on)} />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="terminal-environment">Environment</Label>
            <select
              id="terminal-environment"
              className={selectClass}
              disabled={!canEdit}
              value={form.environment}
              onChange={(e) => set('environment', e.target.value as TerminalEnvironment)}
            >
              <option value="production">Production</option>
              <option value="staging">Staging / test</option>
            </select>
          </div>
          {fields.map((field) =>
            field === 'merchantKey' ? (
              <div key={field}>{keyField('merchantKey', 'Merchant key', stored.hasMerchantKey, 'Stored securely on the server; never shown again after save.')}</div>
            ) : field === 'bridgeApiKey' ? (
              <div key={field}>{keyField('bridgeApiKey', 'Bridge API key (optional)', stored.hasBridgeApiKey)}</div>
            ) : (
              <div key={field} className="grid gap-1">
                <Label htmlFor={`terminal-${field}`}>{FIELD_LABEL[field]}</Label>
                <Input id={`terminal-${field}`} readOnly={!canEdit} value={form[field]} onChange={(e) => set(field, e.target.value)} />
                {field === 'bridgeUrl' ? (
                  <p className="text-xs text-muted-foreground">Local middleware for wired USB or vendor SDK (Pine Labs, Razorpay, etc.).</p>
                ) : null}
              </div>
            ),
          )}
        </>
      ) : null}
      {canEdit ? (
        <Button type="button" variant="outline" disabled={saving} onClick={() => void save()}>
          {saving ? 'Saving…' : 'Save card machine'}
        </Button>
      ) : null}
    </section>
  );
}
