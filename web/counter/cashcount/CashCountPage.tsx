'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { hasPermission, isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useActiveBranch } from '@/foundation/shell';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, PageContainer, PageHeader, ShopNavLink, Textarea } from '@/foundation/ui';
import { failureTextOf } from '../submit/sendSale';
import {
  cashCountBody,
  countedTotalPaise,
  drawerCountOf,
  emptyDrawerCount,
  expectedInDrawerPaise,
  floatRupeesOf,
  formatVariance,
  NOTE_VALUES,
  paiseOf,
  readRupees,
  readStoredCount,
  type CashCountDay,
  type CashCountRow,
  type CountType,
  type DrawerCount,
  type NoteKey,
} from './cashCount';

const PATH = '/api/v1/shop/cash-counts';

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <Card>
      <CardContent className="p-4">
        <div className="text-xs text-muted-foreground">{label}</div>
        <div className="mt-1 text-xl font-semibold tabular-nums">{value}</div>
      </CardContent>
    </Card>
  );
}

export function CashCountPage() {
  const modules = useAuthStore((s) => s.enabledModules);
  if (!isModuleEnabled(modules, 'shop_expenses')) {
    return (
      <PageContainer>
        <PageHeader title="Cash denomination count" />
        <p className="text-sm text-muted-foreground">Enable the Expenses module to use cash counts.</p>
      </PageContainer>
    );
  }
  return <CashCountForm />;
}

function CashCountForm() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const zone = useAuthStore((s) => s.timezone);
  const { branchId } = useActiveBranch();
  const canSave = hasPermission(role, 'shop.expense.manage');
  const client = useQueryClient();
  // The shop's own day: a count made just after midnight in India belongs to that new day.
  const [date, setDate] = useState(() => orgTodayKey(zone));
  const [countType, setCountType] = useState<CountType>('CLOSING');

  const dayKey = [...queryKeys.org(orgId), 'shop', 'cash-count', branchId ?? 'default', date, countType] as const;
  const day = useQuery({
    queryKey: dayKey,
    queryFn: () => apiFetch<CashCountDay>(`${PATH}?date=${encodeURIComponent(date)}&countType=${countType}`),
    enabled: orgId !== '' && /^\d{4}-\d{2}-\d{2}$/.test(date),
  });
  const history = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'cash-count-list', branchId ?? 'default'],
    queryFn: () => apiFetch<CashCountRow[]>(`${PATH}?list=1`),
    enabled: orgId !== '',
  });

  const net = paiseOf(day.data?.movement.netCashMovementPaise);
  const rows = useMemo(() => (Array.isArray(history.data) ? history.data : []), [history.data]);
  const refresh = () =>
    Promise.all([
      client.invalidateQueries({ queryKey: dayKey }),
      client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'shop', 'cash-count-list'] }),
    ]);

  return (
    <PageContainer>
      <PageHeader
        title="Cash denomination count"
        description="Count notes and coins, then compare against expected cash in the drawer."
        actions={
          <ShopNavLink href="/shop/reports" className="text-sm font-medium underline underline-offset-2">
            Reports
          </ShopNavLink>
        }
      />
      <div className="mb-4 flex flex-wrap items-end gap-4">
        <div className="grid gap-1">
          <Label htmlFor="cash-count-date">Date</Label>
          <Input id="cash-count-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} className="w-44" />
        </div>
        <div className="grid gap-1">
          <Label htmlFor="cash-count-type">Count type</Label>
          <select
            id="cash-count-type"
            value={countType}
            onChange={(e) => setCountType(e.target.value === 'OPENING' ? 'OPENING' : 'CLOSING')}
            className="h-9 rounded-md border bg-background px-3 text-sm"
          >
            <option value="OPENING">opening</option>
            <option value="CLOSING">closing</option>
          </select>
        </div>
      </div>
      {day.isPending && day.fetchStatus !== 'idle' ? <p className="mb-4 text-sm text-muted-foreground">Loading cash count...</p> : null}
      {day.isError ? <p role="alert" className="mb-4 text-sm text-destructive">{failureTextOf(day.error, 'Could not load the cash count')}</p> : null}
      <div className="mb-6 grid grid-cols-1 gap-3 sm:grid-cols-3">
        <Tile label="Cash sales" value={formatINR(paiseOf(day.data?.movement.cashSalesPaise))} />
        <Tile label="Cash expenses" value={formatINR(paiseOf(day.data?.movement.cashExpensesPaise))} />
        <Tile label="Net cash movement" value={formatINR(net)} />
      </div>
      <div className="grid gap-6 lg:grid-cols-[minmax(0,2fr)_minmax(0,1fr)]">
        {/* A fresh form for each day's answer: the counts start from what is stored. */}
        <CountEditor
          key={`${date}|${countType}|${day.dataUpdatedAt}`}
          day={day.data ?? null}
          date={date}
          countType={countType}
          net={net}
          canSave={canSave}
          onSaved={refresh}
        />
        <Card>
          <CardHeader>
            <CardTitle>Recent counts</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="divide-y text-sm" data-testid="recent-counts">
              {rows.map((row) => (
                <li key={row.id} className="flex items-center justify-between gap-2 py-2">
                  <span>
                    {row.countDate} <span className="text-muted-foreground">{row.countType.toLowerCase()}</span>
                  </span>
                  <span className="text-right tabular-nums">
                    {formatINR(paiseOf(row.totalPaise))}
                    {row.variancePaise !== undefined && row.variancePaise !== null ? (
                      <span className="ml-2 text-xs text-muted-foreground">Δ {formatVariance(paiseOf(row.variancePaise))}</span>
                    ) : null}
                  </span>
                </li>
              ))}
            </ul>
          </CardContent>
        </Card>
      </div>
    </PageContainer>
  );
}

function noteCountsOf(day: CashCountDay | null): DrawerCount {
  return day?.record ? drawerCountOf(day.record.denominations) : emptyDrawerCount();
}

interface CountEditorProps {
  day: CashCountDay | null;
  date: string;
  countType: CountType;
  net: bigint;
  canSave: boolean;
  onSaved(): Promise<unknown>;
}

function CountEditor({ day, date, countType, net, canSave, onSaved }: CountEditorProps) {
  const [noteCounts, setCount] = useState<DrawerCount>(() => noteCountsOf(day));
  const [coinsText, setCoinsText] = useState(() => String(noteCountsOf(day).coinsRupees));
  const count: DrawerCount = { ...noteCounts, coinsRupees: readRupees(coinsText) };
  const [floatRupees, setFloatRupees] = useState(() =>
    String(floatRupeesOf(day?.record ? day.record.openingFloatPaise : day?.suggestedOpeningFloatPaise)),
  );
  const [notes, setNotes] = useState(() => day?.record?.notes ?? '');
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const counted = countedTotalPaise(count);
  const expected = expectedInDrawerPaise(Number(floatRupees), net);
  const variance = counted - expected;

  const setNote = (key: NoteKey, text: string) => setCount((c) => ({ ...c, notes: { ...c.notes, [key]: readStoredCount(text) } }));

  async function save() {
    setSaving(true);
    setProblem(null);
    try {
      await apiFetch(PATH, { method: 'POST', body: JSON.stringify(cashCountBody(date, countType, count, Number(floatRupees), notes)) });
      await onSaved();
    } catch (error) {
      setProblem(failureTextOf(error, 'Could not save the cash count'));
    } finally {
      setSaving(false);
    }
  }

  return (
        <Card>
          <CardHeader>
            <CardTitle>Count denominations</CardTitle>
          </CardHeader>
          <CardContent className="grid gap-4">
            <div className="grid gap-1">
              <Label htmlFor="cash-float">Opening float (₹)</Label>
              <Input id="cash-float" inputMode="decimal" value={floatRupees} readOnly={!canSave} onChange={(e) => setFloatRupees(e.target.value)} className="w-44" />
              <p className="text-xs text-muted-foreground">Cash already in the drawer at start of day (previous closing is suggested).</p>
            </div>
            <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
              {NOTE_VALUES.map((value) => (
                <div key={value} className="grid gap-1">
                  <Label htmlFor={`note-${value}`}>₹{value}</Label>
                  <Input
                    id={`note-${value}`}
                    inputMode="numeric"
                    value={String(count.notes[`${value}`])}
                    readOnly={!canSave}
                    onChange={(e) => setNote(`${value}`, e.target.value)}
                  />
                </div>
              ))}
              <div className="grid gap-1">
                <Label htmlFor="note-coins">Coins</Label>
                <Input
                  id="note-coins"
                  inputMode="decimal"
                  value={coinsText}
                  readOnly={!canSave}
                  onChange={(e) => setCoinsText(e.target.value)}
                />
                <p className="text-xs text-muted-foreground">Total ₹ in coins</p>
              </div>
            </div>
            <dl className="grid grid-cols-3 gap-3 rounded-lg bg-muted/50 p-4 text-sm">
              <div>
                <dt className="text-muted-foreground">Counted total</dt>
                <dd className="text-lg font-semibold tabular-nums" data-testid="counted-total">{formatINR(counted)}</dd>
              </div>
              <div>
                <dt className="text-muted-foreground">Expected in drawer</dt>
                <dd className="text-lg font-semibold tabular-nums" data-testid="expected-total">{formatINR(expected)}</dd>
              </div>
              <div>
                <dt className="text-muted-foreground">Variance</dt>
                <dd className={`text-lg font-semibold tabular-nums ${variance < 0n ? 'text-destructive' : ''}`} data-testid="variance">
                  {formatVariance(variance)}
                </dd>
              </div>
            </dl>
            <div className="grid gap-1">
              <Label htmlFor="cash-notes">Notes</Label>
              <Textarea id="cash-notes" value={notes} readOnly={!canSave} maxLength={500} placeholder="Optional — e.g. paid supplier from drawer" onChange={(e) => setNotes(e.target.value)} />
            </div>
            {problem ? <p role="alert" className="text-sm text-destructive">{problem}</p> : null}
            {canSave ? (
              <Button onClick={() => void save()} disabled={saving || !day} className="justify-self-start">
                {saving ? 'Saving...' : 'Save count'}
              </Button>
            ) : (
              <p className="text-sm text-muted-foreground">View only — ask an owner to save counts.</p>
            )}
          </CardContent>
        </Card>
  );
}
