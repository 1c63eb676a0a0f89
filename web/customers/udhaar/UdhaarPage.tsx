'use client';

import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { ModuleGate, moduleLabel, useActiveOrgModules } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Button, Card, CardContent, CardHeader, CardTitle, EmptyState, Input, Label, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { recordSubpath } from '@/counter';
import { errorText } from '../shared';
import {
  adjustmentBody,
  newCreditAccountBody,
  phoneDigits,
  reminderDueText,
  reminderSettingPatch,
  UDHAAR_TEXTS,
  type CreditAccount,
  type PaymentReminderAnswer,
  type ReminderNumberField,
} from './credit';

export function udhaarKey(orgId: string): readonly unknown[] {
  return [...queryKeys.modules.shop.all(orgId), 'udhaar'];
}

function AddCustomer({ onAdded }: { onAdded: () => void }) {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [opening, setOpening] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    const checked = newCreditAccountBody(name, phone, opening);
    if (!checked.ok) return setProblem(checked.problem);
    setBusy(true);
    setProblem(null);
    try {
      await apiFetch('/api/v1/shop/udhaar', { method: 'POST', body: JSON.stringify(checked.body) });
      setName('');
      setPhone('');
      setOpening('');
      onAdded();
    } catch (error) {
      setProblem(errorText(error, UDHAAR_TEXTS.addFailed));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Card className="mb-4">
      <CardHeader>
        <CardTitle>Add customer</CardTitle>
      </CardHeader>
      <CardContent>
        <form
          className="grid gap-3 sm:grid-cols-[2fr_1.5fr_1.5fr_auto] sm:items-end"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <div>
            <Label htmlFor="udhaar-name">Name</Label>
            <Input id="udhaar-name" value={name} onChange={(e) => setName(e.target.value)} required />
          </div>
          <div>
            <Label htmlFor="udhaar-phone">Phone</Label>
            <Input id="udhaar-phone" inputMode="numeric" value={phone} onChange={(e) => setPhone(phoneDigits(e.target.value))} />
          </div>
          <div>
            <Label htmlFor="udhaar-opening">Opening balance (₹)</Label>
            <Input id="udhaar-opening" inputMode="decimal" value={opening} onChange={(e) => setOpening(e.target.value)} />
          </div>
          <Button type="submit" disabled={busy}>
            Add customer
          </Button>
        </form>
        {problem ? <p className="mt-2 text-sm text-destructive" role="alert">{problem}</p> : null}
      </CardContent>
    </Card>
  );
}

function AccountRow({ account, canAdjust, onChanged }: { account: CreditAccount; canAdjust: boolean; onChanged: () => void }) {
  const { shopPath } = useShopPath();
  const [delta, setDelta] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const update = async () => {
    const checked = adjustmentBody(account.id, delta);
    if (!checked.ok) return setProblem(checked.problem);
    setBusy(true);
    setProblem(null);
    try {
      await apiFetch('/api/v1/shop/udhaar', { method: 'PATCH', body: JSON.stringify(checked.body) });
      setDelta('');
      onChanged();
    } catch (error) {
      setProblem(errorText(error, UDHAAR_TEXTS.adjustFailed));
    } finally {
      setBusy(false);
    }
  };
  return (
    <li className="flex flex-col gap-2 border-b py-3 last:border-b-0 md:flex-row md:items-center" data-testid="udhaar-row">
      <div className="min-w-0 flex-1">
        <div className="font-medium">{account.customerName}</div>
        <div className="text-sm text-muted-foreground">{account.phone ?? 'No phone'}</div>
      </div>
      <div className="w-32 text-right font-semibold tabular-nums">{formatINR(account.balancePaise)}</div>
      <ShopNavLink href={shopPath(recordSubpath('/udhaar', account.id))} className="inline-flex h-9 items-center rounded-md border px-3 text-sm">
        View ledger
      </ShopNavLink>
      {canAdjust ? (
        <div className="flex items-center gap-2">
          <Input aria-label={`Adjust ${account.customerName}`} className="w-28" placeholder="± ₹ adjust" inputMode="decimal" value={delta} onChange={(e) => setDelta(e.target.value)} />
          <Button variant="outline" disabled={busy} onClick={() => void update()}>
            Update
          </Button>
        </div>
      ) : null}
      {problem ? <p className="text-sm text-destructive" role="alert">{problem}</p> : null}
    </li>
  );
}

const REMINDER_FIELDS: readonly { field: ReminderNumberField; label: string; min: number; max?: number }[] = [
  { field: 'minBalanceRupees', label: 'Min balance (₹)', min: 0 },
  { field: 'daysBetweenReminders', label: 'Days between reminders', min: 1, max: 90 },
  { field: 'idleDaysBeforeReminder', label: 'Idle days before remind', min: 0, max: 90 },
];

function ReminderCard({ orgId }: { orgId: string }) {
  const client = useQueryClient();
  const key = [...queryKeys.modules.shop.paymentReminders(orgId)];
  const answer = useQuery({
    queryKey: key,
    queryFn: ({ signal }) => apiFetch<PaymentReminderAnswer>('/api/v1/shop/payment-reminders/settings', { signal }),
  });
  const [problem, setProblem] = useState<string | null>(null);
  const save = async (body: Record<string, unknown>) => {
    setProblem(null);
    try {
      await apiFetch('/api/v1/shop/payment-reminders/settings', { method: 'PATCH', body: JSON.stringify(body) });
    } catch (error) {
      setProblem(errorText(error, 'Failed to save reminder settings'));
    }
    void client.invalidateQueries({ queryKey: key });
  };
  const settings = answer.data?.settings;
  const due = answer.data ? reminderDueText(answer.data.dueCount, formatINR(answer.data.dueTotalPaise)) : null;
  return (
    <Card className="mt-4" data-testid="payment-reminders">
      <CardHeader>
        <CardTitle>Payment reminders</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3">
        <p className="text-sm text-muted-foreground">
          {UDHAAR_TEXTS.remindersNote}
          {due ? ` ${due}` : ''}
        </p>
        {settings ? (
          <>
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={settings.enabled} onChange={(e) => void save({ enabled: e.target.checked })} />
              Enable daily payment reminder alerts
            </label>
            <div className="grid gap-3 sm:grid-cols-3">
              {REMINDER_FIELDS.map(({ field, label, min, max }) => (
                <div key={field}>
                  <Label htmlFor={`reminder-${field}`}>{label}</Label>
                  <Input
                    id={`reminder-${field}`}
                    type="number"
                    min={min}
                    max={max}
                    defaultValue={String(settings[field])}
                    key={`${field}-${settings[field]}`}
                    onBlur={(e) => {
                      const patch = reminderSettingPatch(field, e.target.value, settings[field]);
                      if (patch) void save(patch);
                    }}
                  />
                </div>
              ))}
            </div>
          </>
        ) : null}
        {problem ? <p className="text-sm text-destructive" role="alert">{problem}</p> : null}
      </CardContent>
    </Card>
  );
}

function UdhaarList() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const { businessType } = useActiveOrgModules();
  const client = useQueryClient();
  const list = useQuery({
    queryKey: udhaarKey(orgId),
    queryFn: ({ signal }) => apiFetch<CreditAccount[]>('/api/v1/shop/udhaar', { signal }),
    enabled: orgId !== '',
  });
  const refresh = () => void client.invalidateQueries({ queryKey: udhaarKey(orgId) });
  const owner = role === 'OWNER';
  return (
    <PageContainer className="py-4">
      <PageHeader title={moduleLabel('shop_udhaar', businessType)} description={UDHAAR_TEXTS.subtitle} />
      <AddCustomer onAdded={refresh} />
      <Card>
        <CardHeader>
          <CardTitle>Ledger</CardTitle>
        </CardHeader>
        <CardContent>
          {list.isLoading ? (
            <p className="text-sm text-muted-foreground">{UDHAAR_TEXTS.loading}</p>
          ) : list.isError ? (
            <p className="text-sm text-destructive">{errorText(list.error, UDHAAR_TEXTS.loadFailed)}</p>
          ) : (list.data ?? []).length === 0 ? (
            <EmptyState title={UDHAAR_TEXTS.emptyTitle} description={UDHAAR_TEXTS.emptyText} />
          ) : (
            <ul>
              {(list.data ?? []).map((account) => (
                <AccountRow key={account.id} account={account} canAdjust={owner} onChanged={refresh} />
              ))}
            </ul>
          )}
        </CardContent>
      </Card>
      {owner && orgId ? <ReminderCard orgId={orgId} /> : null}
    </PageContainer>
  );
}

export function UdhaarPage() {
  return (
    <ModuleGate moduleKey="shop_udhaar">
      <UdhaarList />
    </ModuleGate>
  );
}
