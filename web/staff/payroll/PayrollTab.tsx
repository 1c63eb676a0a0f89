'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { toWholePaise } from '@/foundation/money';
import { useAuthStore } from '@/foundation/session';
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogTitle,
  Input,
  Label,
  ShopNavLink,
  useToast,
} from '@/foundation/ui';
import { commissionSummaryText, type StaffRecord } from '../records/staffRecord';
import { saveBlobAs, saveStaffReport, type ReportFormat } from '../reports/saveStaffReport';
import { AdvancePanel, type StaffAdvance } from './AdvancePanel';
import {
  MONTH_NAMES,
  monthName,
  payrollBaseLabel,
  payrollExportFileName,
  payrollFinalAmountPrefill,
  payrollMonthlyWageLine,
  payrollPayConfirmation,
  payrollStatusLabel,
  type PayrollRecord,
} from './payrollRecord';

function shortDate(iso: string | null | undefined): string {
  if (!iso) return '';
  const at = new Date(iso.length === 10 ? `${iso}T00:00:00Z` : iso);
  return Number.isNaN(at.getTime()) ? '' : new Intl.DateTimeFormat('en-IN', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'Asia/Kolkata' }).format(at);
}

function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

/** The month's payroll: generate, adjust, process, pay, reopen, export, and the advances. */
export function PayrollTab() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const client = useQueryClient();
  const { toast } = useToast();
  const now = new Date();
  const [year, setYear] = useState(now.getFullYear());
  const [month, setMonth] = useState(now.getMonth() + 1);
  const [drafts, setDrafts] = useState<Record<string, { final: string; note: string }>>({});
  const [busy, setBusy] = useState(false);
  const [advanceOpen, setAdvanceOpen] = useState(false);
  const [paying, setPaying] = useState<PayrollRecord | null>(null);
  const [downloading, setDownloading] = useState<ReportFormat | null>(null);
  const base = [...queryKeys.org(orgId), 'staff'] as const;
  const payroll = useQuery({
    queryKey: [...base, 'payroll', year, month],
    queryFn: () => apiFetch<PayrollRecord[]>(`/api/v1/staff/payroll?year=${year}&month=${month}`),
    enabled: orgId !== '' && year >= 2000 && year <= 2100,
  });
  const advances = useQuery({
    queryKey: [...base, 'advances', 'OPEN'],
    queryFn: () => apiFetch<StaffAdvance[]>('/api/v1/staff/advances?status=OPEN'),
    enabled: orgId !== '',
  });
  const staff = useQuery({
    queryKey: [...base, 'list'],
    queryFn: () => apiFetch<StaffRecord[]>('/api/v1/staff'),
    enabled: orgId !== '',
  });
  const records = Array.isArray(payroll.data) ? payroll.data : [];
  const open = Array.isArray(advances.data) ? advances.data : [];
  const reload = async () => {
    await client.invalidateQueries({ queryKey: [...base, 'payroll'] });
    await client.invalidateQueries({ queryKey: [...base, 'advances'] });
    await client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'shop', 'expenses'] });
  };

  const run = async (work: () => Promise<void>, failure: string) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      toast({ title: failure, description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  };

  const changeMonth = (nextYear: number, nextMonth: number) => {
    setDrafts({});
    setYear(nextYear);
    setMonth(nextMonth);
  };

  const generate = () =>
    run(async () => {
      setDrafts({});
      await apiFetch('/api/v1/staff/payroll', { method: 'POST', body: JSON.stringify({ year, month }) });
      await reload();
    }, 'Could not generate payroll');

  const patch = (body: Record<string, unknown>, failure: string, after?: (r: PayrollRecord) => void) =>
    run(async () => {
      const saved = await apiFetch<PayrollRecord>('/api/v1/staff/payroll', { method: 'PATCH', body: JSON.stringify(body) });
      setDrafts((d) => {
        const next = { ...d };
        delete next[String(body.payrollId)];
        return next;
      });
      await reload();
      after?.(saved);
    }, failure);

  const download = async (format: ReportFormat) => {
    setDownloading(format);
    try {
      const name = payrollExportFileName(year, month, format);
      await saveStaffReport(`/api/v1/staff/payroll/export?year=${year}&month=${month}&format=${format}`, name, saveBlobAs);
      toast({ title: 'Report downloaded', description: name, variant: 'success' });
    } catch (error) {
      toast({ title: 'Download failed', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setDownloading(null);
    }
  };

  const confirm = paying ? payrollPayConfirmation(paying) : null;
  return (
    <div className="grid gap-4">
      <Card>
        <CardContent className="flex flex-wrap items-end gap-3 p-4">
          <div className="grid gap-1">
            <Label htmlFor="payroll-year">Year</Label>
            <Input id="payroll-year" type="number" className="w-24" value={year} onChange={(e) => changeMonth(Number(e.target.value), month)} />
          </div>
          <div className="grid gap-1">
            <Label htmlFor="payroll-month">Month</Label>
            <select
              id="payroll-month"
              className="h-9 rounded-md border bg-background px-2 text-sm"
              value={month}
              onChange={(e) => changeMonth(year, Number(e.target.value))}
            >
              {MONTH_NAMES.map((name, i) => (
                <option key={name} value={i + 1}>
                  {name}
                </option>
              ))}
            </select>
          </div>
          <Button variant="outline" disabled={downloading !== null} onClick={() => void download('csv')}>
            {downloading === 'csv' ? 'Preparing…' : 'Download report'}
          </Button>
          <Button variant="outline" disabled={downloading !== null} onClick={() => void download('pdf')}>
            {downloading === 'pdf' ? 'Preparing…' : 'Download PDF'}
          </Button>
          <Button variant="outline" onClick={() => setAdvanceOpen(true)}>
            Record advance
          </Button>
          <Button disabled={busy} onClick={() => void generate()}>
            Generate / refresh
          </Button>
        </CardContent>
      </Card>
      {open.length > 0 ? (
        <Card>
          <CardHeader>
            <CardTitle className="text-base">Open advances</CardTitle>
          </CardHeader>
          <CardContent>
            <ul className="grid gap-2 text-sm" data-testid="open-advances">
              {open.map((a) => (
                <li key={a.id}>
                  <div className="font-medium">
                    {a.staff.name} · {formatINR(a.amountPaise)}
                    {a.notes ? ` — ${a.notes}` : ''}
                  </div>
                  <div className="text-xs text-muted-foreground">
                    Due {formatINR(toWholePaise(a.amountPaise) - toWholePaise(a.repaidPaise))} · {shortDate(a.givenDate ?? a.createdAt)}
                  </div>
                </li>
              ))}
            </ul>
          </CardContent>
        </Card>
      ) : null}
      {advanceOpen ? (
        <AdvancePanel
          staff={(Array.isArray(staff.data) ? staff.data : []).filter((m) => m.status === 'ACTIVE')}
          open={open}
          onClose={() => setAdvanceOpen(false)}
          onSaved={async () => {
            setAdvanceOpen(false);
            await reload();
          }}
        />
      ) : null}
      {payroll.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
      {payroll.isError ? <p role="alert" className="text-sm text-destructive">{payroll.error instanceof Error ? payroll.error.message : 'Could not load payroll'}</p> : null}
      {payroll.isSuccess && records.length === 0 ? (
        <Card>
          <CardContent className="grid gap-2 p-6">
            <p className="font-medium">
              No payroll for {monthName(month)} {year} yet
            </p>
            <p className="text-sm text-muted-foreground">Generate payroll to calculate salaries from attendance.</p>
            <Button className="w-fit" disabled={busy} onClick={() => void generate()}>
              Generate payroll
            </Button>
          </CardContent>
        </Card>
      ) : null}
      <ul className="grid gap-3">
        {records.map((record) => (
          <PayrollRow
            key={record.id}
            record={record}
            busy={busy}
            draft={drafts[record.id]}
            onDraft={(d) => setDrafts((all) => ({ ...all, [record.id]: d }))}
            onSave={(d) => void patch({ payrollId: record.id, finalAmountRupees: d.final.trim() === '' ? null : d.final.trim(), notes: d.note }, 'Could not save payroll')}
            onProcess={() => void patch({ payrollId: record.id, status: 'FINALIZED' }, 'Could not update payroll')}
            onPay={() => setPaying(record)}
            onReopen={() => void patch({ payrollId: record.id, status: 'DRAFT' }, 'Could not reopen payroll')}
          />
        ))}
      </ul>
      <Dialog open={paying !== null} onOpenChange={(o) => (o ? null : setPaying(null))}>
        <DialogContent>
          <DialogTitle>{confirm?.title}</DialogTitle>
          <DialogDescription>{confirm?.text}</DialogDescription>
          <DialogFooter>
            <Button variant="outline" onClick={() => setPaying(null)}>
              Cancel
            </Button>
            <Button
              disabled={busy}
              onClick={() => {
                if (!paying) return;
                const note = drafts[paying.id]?.note ?? paying.notes ?? '';
                void patch({ payrollId: paying.id, status: 'PAID', notes: note }, 'Could not mark paid', () => setPaying(null));
              }}
            >
              {busy ? 'Saving…' : 'Confirm payment'}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}

interface RowProps {
  record: PayrollRecord;
  busy: boolean;
  draft: { final: string; note: string } | undefined;
  onDraft(d: { final: string; note: string }): void;
  onSave(d: { final: string; note: string }): void;
  onProcess(): void;
  onPay(): void;
  onReopen(): void;
}

function PayrollRow({ record, busy, draft, onDraft, onSave, onProcess, onPay, onReopen }: RowProps) {
  const paid = record.status === 'PAID';
  const values = draft ?? { final: payrollFinalAmountPrefill(record), note: record.notes ?? '' };
  const wage = toWholePaise(record.staff.wagePaise);
  const b = record.breakdown;
  const commission = toWholePaise(b?.commissionPaise ?? record.commissionPaise);
  const earnings = toWholePaise(b?.earningsPaise);
  const deductions = toWholePaise(b?.deductionsPaise);
  const advance = toWholePaise(record.advanceDeductionPaise);
  const adjustment = toWholePaise(record.adjustmentPaise);
  const eligible = toWholePaise(record.commission?.eligibleSalesPaise ?? record.commissionSalesPaise);
  const noPlan = !record.staff.commissionType || record.staff.commissionType === 'NONE' || (record.staff.commissionType === 'PERCENT' && !record.staff.commissionPercent);
  const returned = toWholePaise(record.commission?.returnedValuePaise);
  const invoices = record.commission?.invoiceCount ?? 0;
  const wageLine = payrollMonthlyWageLine(record);
  const drift = record.driftCalculatedPaise !== null && record.driftCalculatedPaise !== undefined ? record.driftCalculatedPaise : null;
  return (
    <li>
      <Card data-testid="payroll-row">
        <CardContent className="grid gap-3 p-4">
          <div className="flex flex-wrap items-start justify-between gap-2">
            <div>
              <div className="font-semibold">{record.staff.name}</div>
              <div className="text-sm text-muted-foreground">
                Present {record.presentDays} · Half {record.halfDays} · Absent {record.absentDays} · Leave {record.paidLeaveDays}
              </div>
            </div>
            <Badge variant={paid ? 'default' : record.status === 'FINALIZED' ? 'secondary' : 'outline'}>{payrollStatusLabel(record.status)}</Badge>
          </div>
          {wage > 0n || b ? (
            <dl className="grid gap-1 text-sm">
              <div className="flex justify-between gap-3">
                <dt>{payrollBaseLabel(record)}</dt>
                <dd>{formatINR(record.basePaise)}</dd>
              </div>
              {wageLine ? <p className="text-xs text-muted-foreground">{wageLine}</p> : null}
              {commission > 0n ? (
                <div className="flex justify-between gap-3">
                  <dt>Sales commission</dt>
                  <dd>+ {formatINR(commission)}</dd>
                </div>
              ) : eligible > 0n && noPlan ? (
                <p className="text-xs text-amber-700 dark:text-amber-300">
                  Eligible sales {formatINR(eligible)} but commission is not configured — set % or fixed amount on Team → edit {record.staff.name}.
                </p>
              ) : null}
              {record.commission && eligible > 0n ? (
                <p className="text-xs text-muted-foreground">
                  {plural(invoices, 'invoice')} · {formatINR(eligible)} eligible sales · {commissionSummaryText(record.staff as Parameters<typeof commissionSummaryText>[0])}
                  {returned > 0n ? ` · ${formatINR(returned)} returned, commission reduced by ${formatINR(record.commission.returnAdjustmentPaise)}` : ''}
                </p>
              ) : null}
              {record.commissionStale ? <p className="text-xs text-amber-700 dark:text-amber-300">Commission updated from latest sales — click Generate payroll to save, or Save on this row.</p> : null}
              {earnings > 0n ? (
                <div className="flex justify-between gap-3">
                  <dt>Bonus / incentives</dt>
                  <dd>+ {formatINR(earnings)}</dd>
                </div>
              ) : null}
              {deductions > 0n ? (
                <div className="flex justify-between gap-3">
                  <dt>Deductions</dt>
                  <dd>− {formatINR(deductions)}</dd>
                </div>
              ) : null}
              {advance > 0n ? (
                <div className="flex justify-between gap-3">
                  <dt>Advance recovery</dt>
                  <dd>− {formatINR(advance)}</dd>
                </div>
              ) : null}
              {record.openAdvances.map((a) => (
                <p key={a.id} className="text-xs text-muted-foreground">
                  Advance {formatINR(a.amountPaise)}
                  {a.notes ? ` — ${a.notes}` : ''} ({shortDate(a.createdAt)})
                </p>
              ))}
              <div className="flex justify-between gap-3 border-t pt-1 font-semibold">
                <dt>Net pay</dt>
                <dd data-testid="net-pay">{formatINR(record.calculatedPaise)}</dd>
              </div>
            </dl>
          ) : (
            <p className="text-sm text-muted-foreground">Set a salary or commission on the Team tab first</p>
          )}
          {adjustment !== 0n ? (
            <p className="text-sm">
              Manual adjustment {formatINR(record.adjustmentPaise)} → Final {formatINR(record.finalAmountPaise)}
            </p>
          ) : null}
          {drift !== null ? <p className="text-sm text-amber-700 dark:text-amber-300">Attendance changed after payment — reopen to recalc (would be {formatINR(drift)})</p> : null}
          {paid ? (
            <div className="grid gap-2 text-sm">
              <p className="font-medium text-emerald-700 dark:text-emerald-300" data-testid="paid-line">
                Paid {formatINR(record.finalAmountPaise)} · posted to shop expenses
              </p>
              {record.notes ? <p className="text-muted-foreground">Note: {record.notes}</p> : null}
              <div className="flex flex-wrap gap-2">
                <Button size="sm" variant="outline" disabled={busy} onClick={onReopen}>
                  Reopen draft
                </Button>
                <ShopNavLink href={`/staff/payslip/${encodeURIComponent(record.id)}`} className="inline-flex h-8 items-center rounded-md border px-3 text-sm font-medium">
                  Payslip
                </ShopNavLink>
              </div>
            </div>
          ) : (
            <div className="grid gap-3 md:grid-cols-2">
              <div className="grid gap-1">
                <Label htmlFor={`note-${record.id}`}>Payment note (optional)</Label>
                <Input id={`note-${record.id}`} value={values.note} placeholder="Reason for adjustment or payment details" maxLength={500} onChange={(e) => onDraft({ ...values, note: e.target.value })} />
              </div>
              <div className="grid gap-1">
                <Label htmlFor={`final-${record.id}`}>Final amount (₹) — edit to add bonus/deduction</Label>
                <Input id={`final-${record.id}`} inputMode="decimal" value={values.final} onChange={(e) => onDraft({ ...values, final: e.target.value })} />
              </div>
              <div className="flex flex-wrap gap-2 md:col-span-2">
                <Button size="sm" variant="outline" disabled={busy} onClick={() => onSave(values)}>
                  Save
                </Button>
                {record.status === 'DRAFT' ? (
                  <Button size="sm" variant="outline" disabled={busy} onClick={onProcess}>
                    Mark processed
                  </Button>
                ) : null}
                <Button size="sm" disabled={busy} onClick={onPay}>
                  Mark paid
                </Button>
              </div>
            </div>
          )}
        </CardContent>
      </Card>
    </li>
  );
}
