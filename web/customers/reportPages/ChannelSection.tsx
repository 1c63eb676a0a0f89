'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Bike } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { paiseToRupees } from '@/foundation/money';
import { useActiveBranch } from '@/foundation/shell';
import { useAuthStore } from '@/foundation/session';
import { Button, Input, Label } from '@/foundation/ui';
import { channelLabel, channelSettingsBody, type ChannelSettingsForm as ChannelSettingsFields, DELIVERY_CHANNELS, payoutBody, payoutReady, type DeliveryChannel, type PayoutForm } from '@/customers/reports/channels';
import { defaultReportRange, reportPeriodQuery, type ReportPeriodPreset } from '@/customers/reports/periods';
import { ReportDateRangeBar } from '@/customers/reports/ReportDateRangeBar';

interface ChannelRow {
  channel: string;
  orderCount: number;
  grossPaise: string;
  commissionPaise: string;
  netPaise: string;
}

interface ChannelSettings {
  swiggyCommissionPercent: number;
  zomatoCommissionPercent: number;
  packagingChargePaise: string | number;
}

interface Payout {
  id: string;
  channel: string;
  periodStart: string;
  periodEnd: string;
  grossPaise: string;
  commissionPaise: string;
  netPayoutPaise: string;
  status: string;
}

const PRESETS: readonly ReportPeriodPreset[] = ['today', 'week', 'month', 'range'];

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

function dayText(day: string): string {
  const at = new Date(`${day}T00:00:00`);
  return Number.isNaN(at.getTime()) ? day : at.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric' });
}

function Panel({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="min-w-0 space-y-3 rounded-xl border bg-card p-4">
      <h3 className="text-sm font-semibold">{title}</h3>
      {children}
    </div>
  );
}

/** A restaurant's online orders by aggregator, its commission settings and payout reconciliation. */
export function ChannelSection({ orgId }: { orgId: string }) {
  return (
    <section aria-label="Swiggy / Zomato channels" className="space-y-3" data-testid="channel-section">
      <div className="flex items-center gap-2">
        <Bike className="h-5 w-5 text-orange-600" aria-hidden />
        <div>
          <h2 className="text-lg font-semibold">Swiggy / Zomato channels</h2>
          <p className="text-sm text-muted-foreground">Online order sales split and payout reconciliation</p>
        </div>
      </div>
      <ChannelSales orgId={orgId} />
      <ChannelSettingsPanel orgId={orgId} />
      <PayoutPanel orgId={orgId} />
    </section>
  );
}

function ChannelSales({ orgId }: { orgId: string }) {
  const zone = useAuthStore((s) => s.timezone);
  const branchId = useActiveBranch().branchId ?? '';
  const [preset, setPreset] = useState<ReportPeriodPreset>('month');
  const [range, setRange] = useState(() => defaultReportRange(zone));
  const query = reportPeriodQuery(preset, range);
  const sales = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'channels', 'sales', branchId, query],
    queryFn: () => apiFetch<{ channels: ChannelRow[] }>(`/api/v1/shop/channels?${query}&report=sales`),
    enabled: orgId !== '',
  });
  const rows = sales.data?.channels ?? [];
  return (
    <Panel title="Sales by channel">
      <ReportDateRangeBar preset={preset} onPresetChange={setPreset} from={range.from} to={range.to} onFromChange={(from) => setRange((r) => ({ ...r, from }))} onToChange={(to) => setRange((r) => ({ ...r, to }))} presets={PRESETS} />
      {sales.isPending ? <p className="text-sm text-muted-foreground">Loading channel reports...</p> : null}
      {sales.isError ? <p className="text-sm text-destructive">{errorText(sales.error, 'Failed to load')}</p> : null}
      {sales.data && rows.length === 0 ? <p className="text-sm text-muted-foreground">No channel sales in this period.</p> : null}
      {rows.length > 0 ? (
        <div className="overflow-x-auto">
          <table className="w-full text-sm" data-testid="channel-sales">
            <thead className="text-left text-xs uppercase text-muted-foreground">
              <tr>
                <th className="py-2 pr-4 font-medium">Channel</th>
                <th className="py-2 pr-4 text-right font-medium">Orders</th>
                <th className="py-2 pr-4 text-right font-medium">Gross</th>
                <th className="py-2 pr-4 text-right font-medium">Commission</th>
                <th className="py-2 text-right font-medium">Net</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => (
                <tr key={row.channel} className="border-t">
                  <td className="py-2 pr-4 font-medium">{channelLabel(row.channel)}</td>
                  <td className="py-2 pr-4 text-right tabular-nums">{row.orderCount}</td>
                  <td className="py-2 pr-4 text-right tabular-nums">{formatINR(row.grossPaise)}</td>
                  <td className="py-2 pr-4 text-right tabular-nums">{formatINR(row.commissionPaise)}</td>
                  <td className="py-2 text-right tabular-nums">{formatINR(row.netPaise)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : null}
    </Panel>
  );
}

function ChannelSettingsPanel({ orgId }: { orgId: string }) {
  const settings = useQuery({ queryKey: [...queryKeys.org(orgId), 'shop', 'channels', 'settings'], queryFn: () => apiFetch<ChannelSettings>('/api/v1/shop/channels'), enabled: orgId !== '' });
  const d = settings.data;
  return (
    <Panel title="Channel settings">
      {settings.isPending ? <p className="text-sm text-muted-foreground">Loading channel reports...</p> : null}
      {settings.isError ? <p className="text-sm text-destructive">{errorText(settings.error, 'Failed to load')}</p> : null}
      {d ? (
        <ChannelSettingsForm
          key={orgId}
          orgId={orgId}
          initial={{ swiggyCommissionPercent: String(d.swiggyCommissionPercent), zomatoCommissionPercent: String(d.zomatoCommissionPercent), packagingRupees: String(paiseToRupees(d.packagingChargePaise)) }}
        />
      ) : null}
    </Panel>
  );
}

function ChannelSettingsForm({ orgId, initial }: { orgId: string; initial: ChannelSettingsFields }) {
  const queryClient = useQueryClient();
  const [form, setForm] = useState(initial);
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<{ error: boolean; text: string } | null>(null);
  async function save() {
    const checked = channelSettingsBody(form);
    if (!checked.ok) {
      setMessage({ error: true, text: checked.error });
      return;
    }
    setSaving(true);
    setMessage(null);
    try {
      await apiFetch('/api/v1/shop/channels', { method: 'PUT', body: JSON.stringify(checked.body) });
      await queryClient.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'shop', 'channels'] });
      setMessage({ error: false, text: 'Saved' });
    } catch (error) {
      setMessage({ error: true, text: errorText(error, 'Could not save settings') });
    } finally {
      setSaving(false);
    }
  }
  const field = (name: keyof typeof form, label: string, extra: { min?: number; max?: number; step?: string }) => (
    <div className="space-y-1">
      <Label htmlFor={`channel-${name}`}>{label}</Label>
      <Input id={`channel-${name}`} type="number" inputMode="decimal" value={form[name]} onChange={(e) => setForm((f) => ({ ...f, [name]: e.target.value }))} {...extra} />
    </div>
  );
  return (
    <>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3 xl:max-w-3xl">
        {field('swiggyCommissionPercent', 'Swiggy commission %', { min: 0, max: 100, step: '0.1' })}
        {field('zomatoCommissionPercent', 'Zomato commission %', { min: 0, max: 100, step: '0.1' })}
        {field('packagingRupees', 'Packaging charge (₹)', { min: 0, step: '0.01' })}
      </div>
      <div className="flex items-center gap-3">
        <Button size="sm" disabled={saving} onClick={() => void save()}>
          Save settings
        </Button>
        {message ? <p className={message.error ? 'text-sm text-destructive' : 'text-sm text-muted-foreground'}>{message.text}</p> : null}
      </div>
    </>
  );
}

function PayoutPanel({ orgId }: { orgId: string }) {
  const zone = useAuthStore((s) => s.timezone);
  const key = [...queryKeys.org(orgId), 'shop', 'payouts'];
  const payouts = useQuery({ queryKey: key, queryFn: () => apiFetch<{ payouts: Payout[] }>('/api/v1/shop/payouts'), enabled: orgId !== '' });
  const [form, setForm] = useState<PayoutForm>(() => {
    const month = defaultReportRange(zone);
    return { channel: 'SWIGGY', periodStart: month.from, periodEnd: month.to, grossRupees: '', commissionRupees: '', netRupees: '' };
  });
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  async function save() {
    setSaving(true);
    setError(null);
    try {
      await apiFetch('/api/v1/shop/payouts', { method: 'POST', body: JSON.stringify(payoutBody(form)) });
      setForm((f) => ({ ...f, grossRupees: '', commissionRupees: '', netRupees: '' }));
      await payouts.refetch();
    } catch (e) {
      setError(errorText(e, 'Could not save payout record'));
    } finally {
      setSaving(false);
    }
  }
  const set = (name: keyof PayoutForm) => (e: { target: { value: string } }) => setForm((f) => ({ ...f, [name]: e.target.value }));
  const recent = (payouts.data?.payouts ?? []).slice(0, 10);
  return (
    <Panel title="Record payout reconciliation">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3 xl:grid-cols-6">
        <div className="space-y-1">
          <Label htmlFor="payout-channel">Channel</Label>
          <select id="payout-channel" className="h-9 w-full rounded-md border bg-background px-2 text-sm" value={form.channel} onChange={(e) => setForm((f) => ({ ...f, channel: e.target.value as DeliveryChannel }))}>
            {DELIVERY_CHANNELS.map((c) => (
              <option key={c} value={c}>
                {channelLabel(c)}
              </option>
            ))}
          </select>
        </div>
        <div className="space-y-1">
          <Label htmlFor="payout-start">Period start</Label>
          <Input id="payout-start" type="date" value={form.periodStart} onChange={set('periodStart')} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="payout-end">Period end</Label>
          <Input id="payout-end" type="date" value={form.periodEnd} onChange={set('periodEnd')} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="payout-gross">Gross payout (₹)</Label>
          <Input id="payout-gross" type="number" inputMode="decimal" min={0} step="0.01" value={form.grossRupees} onChange={set('grossRupees')} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="payout-commission">Commission (₹)</Label>
          <Input id="payout-commission" type="number" inputMode="decimal" min={0} step="0.01" value={form.commissionRupees} onChange={set('commissionRupees')} />
        </div>
        <div className="space-y-1">
          <Label htmlFor="payout-net">Net received (₹)</Label>
          <Input id="payout-net" type="number" inputMode="decimal" min={0} step="0.01" value={form.netRupees} onChange={set('netRupees')} />
        </div>
      </div>
      <div className="flex items-center gap-3">
        <Button size="sm" disabled={saving || !payoutReady(form)} onClick={() => void save()}>
          Save payout record
        </Button>
        {error ? <p className="text-sm text-destructive">{error}</p> : null}
      </div>
      {recent.length > 0 ? (
        <div className="space-y-1 pt-2">
          <h4 className="text-xs font-semibold uppercase text-muted-foreground">Recent payout records</h4>
          <table className="w-full text-sm" data-testid="payout-records">
            <thead className="text-left text-xs text-muted-foreground">
              <tr>
                <th className="py-1 pr-3 font-medium">Channel</th>
                <th className="py-1 pr-3 font-medium">Period</th>
                <th className="py-1 pr-3 text-right font-medium">Net payout</th>
                <th className="py-1 font-medium">Status</th>
              </tr>
            </thead>
            <tbody>
              {recent.map((p) => (
                <tr key={p.id} className="border-t">
                  <td className="py-1 pr-3">{channelLabel(p.channel)}</td>
                  <td className="py-1 pr-3">{`${dayText(p.periodStart)} – ${dayText(p.periodEnd)}`}</td>
                  <td className="py-1 pr-3 text-right tabular-nums">{formatINR(p.netPayoutPaise)}</td>
                  <td className="py-1">{p.status}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : null}
    </Panel>
  );
}
