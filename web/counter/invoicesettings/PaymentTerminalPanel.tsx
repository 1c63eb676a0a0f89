'use client';

import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Button, useToast } from '@/foundation/ui';
import { resolveInvoiceSettingsForKind } from '../settings/parseShopOrgSettings';
import { parsePaymentTerminalConfig } from '../settings/paymentTerminal';
import { CardMachineFields } from './CardMachineFields';
import { terminalForSave, terminalValuesOf, type TerminalValues } from './invoiceSettingsValues';

/**
 * The shop-wide card machine on the staff form, saved into the tax invoice settings ("Save card
 * machine") with the settings page's own fields and saver.
 */
export function PaymentTerminalPanel({ canEdit }: { canEdit: boolean }) {
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const mergeShop = useAuthStore((s) => s.mergeActiveOrgShopSettings);
  const { toast } = useToast();
  const stored = parsePaymentTerminalConfig(resolveInvoiceSettingsForKind(settings, 'TAX').paymentTerminal);
  const [form, setForm] = useState<TerminalValues>(() => terminalValuesOf(stored));
  const [saving, setSaving] = useState(false);

  async function save() {
    setSaving(true);
    try {
      const answer = await apiFetch<{ settings?: { shop?: Record<string, unknown> } }>('/api/v1/shop/tax-invoices/settings', {
        method: 'PATCH',
        body: JSON.stringify({ invoice: { paymentTerminal: terminalForSave(form, stored) } }),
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

  return (
    <section className="grid gap-3 rounded-md border p-3" aria-label="Card machine">
      <p className="text-sm font-medium">Card machine</p>
      <CardMachineFields
        terminal={form}
        onChange={(change) => setForm((f) => ({ ...f, ...change }))}
        editing={canEdit ? 'all' : 'none'}
        stored={stored}
      />
      {canEdit ? (
        <Button type="button" variant="outline" disabled={saving} onClick={() => void save()}>
          {saving ? 'Saving…' : 'Save card machine'}
        </Button>
      ) : null}
    </section>
  );
}
