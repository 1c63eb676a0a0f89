'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { canManageOrg, isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label, PageContainer, PageHeader, PageLoader, useToast } from '@/foundation/ui';
import {
  durationRulesFormValues,
  readAttendanceDurationRules,
  readAttendanceDurationRulesForm,
  readAttendanceShiftRules,
  readAttendanceShiftRulesForm,
  readUnmarkedDayPolicy,
  shiftRulesFormValues,
  type AttendanceDurationRulesFormValues,
  type AttendanceShiftRulesFormValues,
  type UnmarkedDayPolicy,
} from '../attendance/attendanceRules';
import { clampStaffOwnSalesLookbackDays, readStaffOwnSalesLookbackDays, STAFF_OWN_SALES_LOOKBACK_MAX, STAFF_OWN_SALES_LOOKBACK_MIN } from '../ownSales/ownSalesLookback';
import { AttendanceDurationRulesSettingsCard, AttendanceShiftRulesSettingsCard } from './AttendanceRulesCards';

const POLICIES: { value: UnmarkedDayPolicy; label: string }[] = [
  { value: 'PRESENT', label: 'Present (count as worked)' },
  { value: 'ABSENT', label: 'Absent' },
  { value: 'EXCLUDED', label: 'Ignore for paid days' },
];

interface Form {
  policy: UnmarkedDayPolicy;
  lookback: string;
  shift: AttendanceShiftRulesFormValues;
  duration: AttendanceDurationRulesFormValues;
}

function formOf(settings: unknown): Form {
  const record = typeof settings === 'object' && settings !== null ? (settings as Record<string, unknown>) : {};
  return {
    policy: readUnmarkedDayPolicy(record),
    lookback: String(readStaffOwnSalesLookbackDays(record)),
    shift: shiftRulesFormValues(readAttendanceShiftRules(record.attendanceShiftRules)),
    duration: durationRulesFormValues(readAttendanceDurationRules(record.attendanceDurationRules)),
  };
}

/** "/settings/staff": how days are decided and how far back staff may open their own sales. */
export function StaffRulesPage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const modules = useAuthStore((s) => s.enabledModules);
  const enableStaff = useAuthStore((s) => s.enableStaff);
  const owner = canManageOrg(role);
  const staffOn = enableStaff || isModuleEnabled(modules, 'staff');
  const org = useQuery({
    queryKey: [...queryKeys.org(orgId), 'organization'],
    queryFn: () => apiFetch<{ settings?: unknown }>('/api/v1/organizations'),
    enabled: orgId !== '' && staffOn,
  });
  if (!staffOn) {
    return (
      <PageContainer>
        <PageHeader title="Staff is optional" description="Turn on Staff in Manage Organization → Features to set attendance rules." />
      </PageContainer>
    );
  }
  if (org.isError) {
    return (
      <PageContainer>
        <PageHeader title="Staff rules" />
        <p role="alert" className="text-sm text-destructive">
          {org.error instanceof Error ? org.error.message : 'Could not load the organization'}
        </p>
      </PageContainer>
    );
  }
  if (!org.data) return <PageLoader label="Loading rules..." />;
  return <RulesForm initial={formOf(org.data.settings)} owner={owner} onSaved={() => org.refetch()} />;
}

function RulesForm({ initial, owner, onSaved }: { initial: Form; owner: boolean; onSaved(): Promise<unknown> }) {
  const { toast } = useToast();
  const [form, setForm] = useState<Form>(initial);
  const [saving, setSaving] = useState(false);
  const save = async () => {
    setSaving(true);
    try {
      const lookback = clampStaffOwnSalesLookbackDays(form.lookback);
      await apiFetch('/api/v1/organizations', {
        method: 'PATCH',
        body: JSON.stringify({
          settings: {
            unmarkedDayPolicy: form.policy,
            staffOwnSalesLookbackDays: lookback,
            attendanceShiftRules: readAttendanceShiftRulesForm(form.shift),
            attendanceDurationRules: readAttendanceDurationRulesForm(form.duration),
          },
        }),
      });
      await onSaved();
      await useAuthStore.getState().bootstrap();
      toast({ title: 'Staff rules saved', variant: 'success' });
    } catch (error) {
      toast({ title: 'Could not save rules', description: error instanceof Error ? error.message : undefined, variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  };

  const locked = !owner || saving;
  return (
    <PageContainer>
      <PageHeader title="Staff rules" description="Attendance policy and how many days of “My sales” staff can open." />
      {!owner ? <p className="mb-4 text-sm text-muted-foreground">Only the organization owner can change these rules.</p> : null}
      <div className="grid gap-4 lg:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>Attendance rules</CardTitle>
            <CardDescription>Late arrival, early leave, overtime, and blank days are decided from these rules when staff check in or out.</CardDescription>
          </CardHeader>
          <CardContent className="grid gap-2">
            <Label htmlFor="unmarked-policy">Days with no punch</Label>
            <select
              id="unmarked-policy"
              className="h-9 rounded-md border bg-background px-2 text-sm"
              disabled={locked}
              value={form.policy}
              onChange={(e) => setForm({ ...form, policy: e.target.value as UnmarkedDayPolicy })}
            >
              {POLICIES.map((p) => (
                <option key={p.value} value={p.value}>
                  {p.label}
                </option>
              ))}
            </select>
            <p className="text-xs text-muted-foreground">Blank calendar days with no check-in. Present = treat as a working day for monthly salary.</p>
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Staff “My sales” history</CardTitle>
            <CardDescription>How far back staff may open their own sales and commission. Owners always see all history. Maximum 60 days.</CardDescription>
          </CardHeader>
          <CardContent className="grid gap-2">
            <Label htmlFor="lookback-days">Days staff can view (1–60)</Label>
            <Input
              id="lookback-days"
              type="number"
              min={STAFF_OWN_SALES_LOOKBACK_MIN}
              max={STAFF_OWN_SALES_LOOKBACK_MAX}
              className="w-28"
              disabled={locked}
              value={form.lookback}
              onChange={(e) => setForm({ ...form, lookback: e.target.value })}
              onBlur={() => setForm({ ...form, lookback: String(clampStaffOwnSalesLookbackDays(form.lookback)) })}
            />
            <p className="text-xs text-muted-foreground">Default 31 days (~1 month). Older own-sales data stays with the owner only.</p>
          </CardContent>
        </Card>
        <AttendanceShiftRulesSettingsCard value={form.shift} disabled={locked} onChange={(shift) => setForm({ ...form, shift })} />
        <AttendanceDurationRulesSettingsCard value={form.duration} disabled={locked} onChange={(duration) => setForm({ ...form, duration })} />
      </div>
      {owner ? (
        <div className="mt-4">
          <Button disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save staff rules'}
          </Button>
        </div>
      ) : null}
    </PageContainer>
  );
}
