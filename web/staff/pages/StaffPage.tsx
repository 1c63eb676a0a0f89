'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { hasPermission, isModuleEnabled, moduleLabel } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { isNativeShell } from '@/foundation/shell';
import { Badge, Button, Card, CardContent, Input, PageContainer, PageHeader, PageLoader, ShopNavLink, useToast } from '@/foundation/ui';
import { dispatchRawPrint, isAnyDirectPrintTransportAvailable } from '@/printing/runtime';
import { printHtmlInHiddenFrame } from '@/printing/browser';
import { useAttendanceCapabilities } from '../access/attendanceCapabilities';
import { MarkAttendanceCard } from '../attendance/MarkAttendanceCard';
import { MonthlyAttendanceGrid } from '../attendance/MonthlyAttendanceGrid';
import { RegularityCards } from '../attendance/RegularityCards';
import { PayrollTab } from '../payroll/PayrollTab';
import { printStaffBadges, staffBadgesPdf } from '../badges/printBadges';
import { commissionSummaryText, type StaffRecord } from '../records/staffRecord';
import { StaffFormDialog } from './StaffFormDialog';
import { StaffLoginAccessDialog } from './StaffLoginAccessDialog';
import { useStaffRedirect } from './useStaffRedirect';

type Tab = 'Attendance' | 'Payroll' | 'People';

function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

function saveBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function joinedText(joinedAt: string | null): string {
  if (!joinedAt) return '';
  const at = new Date(`${joinedAt.slice(0, 10)}T00:00:00Z`);
  if (Number.isNaN(at.getTime())) return '';
  return ` · joined ${new Intl.DateTimeFormat('en-IN', { month: 'short', year: 'numeric', timeZone: 'UTC' }).format(at)}`;
}

/** People whose name, phone, e-mail or title holds the search, ignoring case. */
export function filterStaff(rows: readonly StaffRecord[], search: string): StaffRecord[] {
  const q = search.trim().toLowerCase();
  if (!q) return [...rows];
  return rows.filter((r) => [r.name, r.phone, r.email, r.roleTitle].some((v) => (v ?? '').toLowerCase().includes(q)));
}

/** "3 active · 1 left · 1 on commission" */
export function teamCountsText(rows: readonly StaffRecord[]): string {
  const active = rows.filter((r) => r.status !== 'LEFT');
  const left = rows.length - active.length;
  const commission = active.filter((r) => r.commissionType && r.commissionType !== 'NONE').length;
  return `${active.length} active · ${left} left · ${commission} on commission`;
}

export function StaffPage() {
  const role = useAuthStore((s) => s.role);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const modules = useAuthStore((s) => s.enabledModules);
  const enableStaff = useAuthStore((s) => s.enableStaff);
  const caps = useAttendanceCapabilities();
  const label = moduleLabel('staff', businessType) || 'Staff';
  const staffOn = enableStaff || isModuleEnabled(modules, 'staff');
  const target = staffOn && !caps.canViewOthers ? (caps.canViewOwn ? '/staff/me' : '/dashboard') : null;
  useStaffRedirect(target);
  const payroll = hasPermission(role, 'payroll.manage');
  const [tab, setTab] = useState<Tab>('People');
  if (!staffOn) {
    return (
      <PageContainer>
        <PageHeader title={`${label} is optional`} description={`Turn on ${label.toLowerCase()} in Manage Organization → Features.`} />
        <ShopNavLink href="/settings/organization" className="text-sm font-medium underline">
          Manage Organization
        </ShopNavLink>
      </PageContainer>
    );
  }
  if (target) return <PageLoader label="Opening staff..." />;
  const tabs: Tab[] = payroll ? ['Attendance', 'Payroll', 'People'] : ['Attendance', 'People'];
  const shown: Tab = tab === 'Payroll' && !payroll ? 'Attendance' : tab;
  return (
    <PageContainer>
      <PageHeader title={label} description="People, attendance grid, payroll with ledger link" />
      <div role="tablist" className="mb-4 inline-flex gap-1 rounded-md border p-1">
        {tabs.map((t) => (
          <Button key={t} role="tab" aria-selected={shown === t} variant={shown === t ? 'default' : 'ghost'} size="sm" onClick={() => setTab(t)}>
            {t}
          </Button>
        ))}
      </div>
      {shown === 'Attendance' ? <AttendanceTab /> : null}
      {shown === 'Payroll' ? <PayrollTab /> : null}
      {shown === 'People' ? <PeopleTab label={label} /> : null}
    </PageContainer>
  );
}

function AttendanceTab() {
  const zone = useAuthStore((s) => s.timezone);
  const caps = useAttendanceCapabilities();
  const [date, setDate] = useState(() => orgTodayKey(zone));
  return (
    <div className="grid min-w-0 grid-cols-1 gap-4">
      <MarkAttendanceCard date={date} onDateChange={setDate} />
      {caps.canViewOthers ? <MonthlyAttendanceGrid date={date} /> : null}
      {caps.canViewOthers ? <RegularityCards /> : null}
    </div>
  );
}

function PeopleTab({ label }: { label: string }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const orgName = useAuthStore((s) => s.activeOrganizationName);
  const orgSettings = useAuthStore((s) => s.activeOrgSettings);
  const role = useAuthStore((s) => s.role);
  const manage = hasPermission(role, 'staff.manage');
  const client = useQueryClient();
  const { toast } = useToast();
  const [search, setSearch] = useState('');
  const [editing, setEditing] = useState<StaffRecord | 'new' | null>(null);
  const [accessOpen, setAccessOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const now = new Date();
  const listKey = [...queryKeys.org(orgId), 'staff', 'list'] as const;
  const list = useQuery({
    queryKey: listKey,
    queryFn: () => apiFetch<StaffRecord[]>(`/api/v1/staff?withPerformance=1&year=${now.getFullYear()}&month=${now.getMonth() + 1}`),
    enabled: orgId !== '',
  });
  const rows = useMemo(() => (Array.isArray(list.data) ? list.data : []), [list.data]);
  const shown = filterStaff(rows, search);
  const active = rows.filter((r) => r.status !== 'LEFT');
  const missing = active.filter((r) => !r.attendanceBarcode).length;
  const withCodes = active.filter((r) => r.attendanceBarcode);
  const refresh = () => client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'staff'] });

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

  const generate = (regenerate: boolean) =>
    run(async () => {
      if (regenerate && !window.confirm('Regenerate barcodes for all active staff? Old printed labels will stop working.')) return;
      const answer = await apiFetch<{ count: number }>('/api/v1/staff/attendance-barcode/bulk', { method: 'POST', body: JSON.stringify(regenerate ? { regenerate: true } : {}) });
      toast({
        title: regenerate ? 'Barcodes regenerated' : 'Barcodes generated',
        description: `${plural(answer.count, 'staff barcode')} ${regenerate ? 'updated' : 'ready'}`,
        variant: 'success',
      });
      await refresh();
    }, regenerate ? 'Bulk regenerate failed' : 'Bulk generate failed');

  const noCodes = () => toast({ title: 'No barcodes yet', description: 'Generate barcodes first, then print or download.' });

  const printAll = () =>
    withCodes.length === 0
      ? noCodes()
      : run(async () => {
          const transportOk = await isAnyDirectPrintTransportAvailable();
          await printStaffBadges(withCodes, orgName, orgSettings, {
            transportOk,
            nativeShell: isNativeShell(),
            sendRaw: (profile, bytes) => dispatchRawPrint(profile, bytes, 'label'),
            printHtml: (html) => printHtmlInHiddenFrame(html),
          });
        }, 'Export failed');

  const pdfAll = () =>
    withCodes.length === 0
      ? noCodes()
      : run(async () => {
          const pdf = await staffBadgesPdf(withCodes, orgName, orgSettings);
          if (pdf) saveBlob(pdf.blob, pdf.fileName);
        }, 'Export failed');

  const setStatus = (member: StaffRecord, status: 'ACTIVE' | 'LEFT') =>
    run(async () => {
      if (status === 'LEFT' && !window.confirm(`Mark ${member.name} as left? They will be removed from attendance and payroll until rehired.`)) return;
      await apiFetch(`/api/v1/staff/${encodeURIComponent(member.id)}`, { method: 'PATCH', body: JSON.stringify({ status }) });
      if (status === 'ACTIVE') toast({ title: `${member.name} is active again — attendance and payroll are enabled`, variant: 'success' });
      await refresh();
    }, 'Could not save this profile');

  return (
    <div className="grid gap-4">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold">Team</h2>
          <p className="text-sm text-muted-foreground" data-testid="team-counts">{list.isPending ? null : teamCountsText(rows)}</p>
        </div>
        {manage ? (
          <div className="flex flex-wrap gap-2">
            <Button variant="outline" onClick={() => setAccessOpen(true)}>
              Login access roles
            </Button>
            <Button onClick={() => setEditing('new')}>Add {label.toLowerCase()}</Button>
          </div>
        ) : null}
      </div>
      {manage ? (
        <Card>
          <CardContent className="flex flex-wrap items-center gap-2 p-4">
            <span className="mr-2 text-sm font-medium">Attendance badges</span>
            {missing > 0 ? (
              <Button size="sm" disabled={busy} onClick={() => void generate(false)}>
                Generate {plural(missing, 'barcode')}
              </Button>
            ) : null}
            <Button size="sm" variant="outline" disabled={busy} onClick={() => void generate(true)}>
              Regenerate all
            </Button>
            <Button size="sm" variant="outline" disabled={busy} onClick={() => void printAll()}>
              Print all
            </Button>
            <Button size="sm" variant="outline" disabled={busy} onClick={() => void pdfAll()}>
              PDF all
            </Button>
          </CardContent>
        </Card>
      ) : null}
      <Input value={search} onChange={(e) => setSearch(e.target.value)} placeholder="Search name, phone, role…" aria-label="Search staff" className="max-w-sm" />
      {list.isPending ? <p className="text-sm text-muted-foreground">Loading…</p> : null}
      {list.isError ? (
        <div role="alert" className="grid gap-2">
          <p className="font-medium">Could not load team</p>
          <p className="text-sm text-muted-foreground">{list.error instanceof Error ? list.error.message : 'Something went wrong loading staff. Try again.'}</p>
          <Button variant="outline" size="sm" className="w-fit" onClick={() => void list.refetch()}>
            Try again
          </Button>
        </div>
      ) : null}
      {list.isSuccess && rows.length === 0 ? (
        <div>
          <p className="font-medium">No team members yet</p>
          <p className="text-sm text-muted-foreground">Add your first team member to start marking attendance, running payroll and tracking sales commission.</p>
        </div>
      ) : null}
      {rows.length > 0 && shown.length === 0 ? (
        <div>
          <p className="font-medium">No one matches that search</p>
          <p className="text-sm text-muted-foreground">Try a different name, phone or role.</p>
        </div>
      ) : null}
      <ul className="grid gap-3">
        {shown.map((member) => (
          <MemberCard key={member.id} member={member} manage={manage} busy={busy} onEdit={() => setEditing(member)} onStatus={(s) => void setStatus(member, s)} />
        ))}
      </ul>
      {accessOpen ? <StaffLoginAccessDialog onClose={() => setAccessOpen(false)} /> : null}
      {editing ? (
        <StaffFormDialog
          member={editing === 'new' ? null : editing}
          onClose={() => setEditing(null)}
          onSaved={async () => {
            setEditing(null);
            await refresh();
          }}
        />
      ) : null}
    </div>
  );
}

function MemberCard({ member, manage, busy, onEdit, onStatus }: { member: StaffRecord; manage: boolean; busy: boolean; onEdit(): void; onStatus(s: 'ACTIVE' | 'LEFT'): void }) {
  const left = member.status === 'LEFT';
  const wage = member.wagePaise ? `${formatINR(member.wagePaise)}${member.wagePeriod === 'DAILY' ? '/ day' : '/ month'}` : null;
  const commission = Number(member.performance?.commissionPaise ?? 0);
  return (
    <li>
      <Card>
        <CardContent className="grid gap-3 p-4 md:grid-cols-[minmax(0,2fr)_repeat(3,minmax(0,1fr))_auto] md:items-start">
          <div className="min-w-0">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-semibold">{member.name}</span>
              {member.commissionType && member.commissionType !== 'NONE' ? <Badge variant="secondary">{commissionSummaryText(member)}</Badge> : null}
              <Badge variant={left ? 'outline' : 'default'}>{left ? 'Left' : 'Active'}</Badge>
            </div>
            <div className="text-sm text-muted-foreground">
              {member.roleTitle}
              {joinedText(member.joinedAt)}
            </div>
          </div>
          {manage ? (
            <div className="text-sm">
              <div className="text-xs text-muted-foreground">Salary</div>
              {wage ? <div>{wage}</div> : <div className="font-medium text-amber-700">Not set</div>}
              <div className="text-xs text-muted-foreground">Paid {(member.paymentFrequency ?? 'MONTHLY').toLowerCase()}</div>
            </div>
          ) : null}
          <div className="text-sm">
            <div className="text-xs text-muted-foreground">Contact</div>
            <div>{member.phone || '—'}</div>
            {member.email ? <div className="truncate text-xs text-muted-foreground">{member.email}</div> : null}
          </div>
          <div className="text-sm">
            <div className="text-xs text-muted-foreground">Sales this month</div>
            <div>{formatINR(member.performance?.eligibleSalesPaise ?? 0)}</div>
            <div className="text-xs text-muted-foreground">
              {plural(member.performance?.invoiceCount ?? 0, 'invoice')}
              {manage && commission > 0 ? ` · commission ${formatINR(commission)}` : ''}
            </div>
          </div>
          {manage ? (
            <div className="flex gap-2 md:flex-col">
              <Button size="sm" variant="outline" onClick={onEdit}>
                Edit profile
              </Button>
              <Button size="sm" variant="ghost" disabled={busy} onClick={() => onStatus(left ? 'ACTIVE' : 'LEFT')}>
                {left ? 'Rehire' : 'Mark left'}
              </Button>
            </div>
          ) : null}
        </CardContent>
      </Card>
    </li>
  );
}
