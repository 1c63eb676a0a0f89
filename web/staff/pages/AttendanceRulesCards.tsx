'use client';

import { Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label, Switch } from '@/foundation/ui';
import type { AttendanceDurationRulesFormValues, AttendanceShiftRulesFormValues } from '../attendance/attendanceRules';

function Field({ id, label, hint, children }: { id: string; label: string; hint?: string; children: React.ReactNode }) {
  return (
    <div className="grid gap-1">
      <Label htmlFor={id}>{label}</Label>
      {children}
      {hint ? <p className="text-xs text-muted-foreground">{hint}</p> : null}
    </div>
  );
}

export function AttendanceShiftRulesSettingsCard({
  value,
  disabled,
  onChange,
}: {
  value: AttendanceShiftRulesFormValues;
  disabled: boolean;
  onChange(next: AttendanceShiftRulesFormValues): void;
}) {
  const set = (patch: Partial<AttendanceShiftRulesFormValues>) => onChange({ ...value, ...patch });
  return (
    <Card>
      <CardHeader>
        <CardTitle>Shift, grace &amp; late deductions</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-4">
        <div className="flex items-start justify-between gap-3">
          <div>
            <Label htmlFor="shift-enabled">Enforce shift timing</Label>
            <p className="text-xs text-muted-foreground">On check-in, mark late arrivals and apply payroll deductions.</p>
          </div>
          <Switch id="shift-enabled" checked={value.enabled} disabled={disabled} onCheckedChange={(enabled) => set({ enabled })} />
        </div>
        {value.enabled ? (
          <div className="grid gap-3 md:grid-cols-2">
            <Field id="shift-start" label="Shift start (local time)">
              <Input id="shift-start" type="time" disabled={disabled} value={value.shiftStartTime} onChange={(e) => set({ shiftStartTime: e.target.value })} onBlur={() => set({ shiftStartTime: value.shiftStartTime || '09:00' })} />
            </Field>
            <Field id="shift-grace" label="Grace period (minutes)" hint="On-time until shift start + grace. Late counting starts after that.">
              <Input id="shift-grace" type="number" min={0} max={240} disabled={disabled} value={value.gracePeriodMinutes} onChange={(e) => set({ gracePeriodMinutes: e.target.value })} />
            </Field>
            <Field id="shift-late" label="Late deduction (₹ per day)">
              <Input id="shift-late" type="number" min={0} disabled={disabled} value={value.lateDeductionRupees} onChange={(e) => set({ lateDeductionRupees: e.target.value })} />
            </Field>
            <Field
              id="shift-half"
              label="Half day after (minutes from shift start)"
              hint="Very late check-ins become half-day (wage halved for that day). Flat late fee is not added when half-day applies."
            >
              <Input id="shift-half" type="number" min={0} placeholder="Optional — leave empty to skip" disabled={disabled} value={value.halfDayAfterMinutes} onChange={(e) => set({ halfDayAfterMinutes: e.target.value })} />
            </Field>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}

export function AttendanceDurationRulesSettingsCard({
  value,
  disabled,
  onChange,
}: {
  value: AttendanceDurationRulesFormValues;
  disabled: boolean;
  onChange(next: AttendanceDurationRulesFormValues): void;
}) {
  const set = (patch: Partial<AttendanceDurationRulesFormValues>) => onChange({ ...value, ...patch });
  return (
    <Card>
      <CardHeader>
        <CardTitle>Check-out duration &amp; review</CardTitle>
        <CardDescription>After check-out, status is derived from time worked — not auto-marked Present without meeting thresholds.</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-4">
        <div className="grid gap-3 md:grid-cols-2">
          <Field id="full-day" label="Full day (hours)">
            <Input id="full-day" type="number" min={0} max={24} step={0.5} disabled={disabled} value={value.fullDayHours} onChange={(e) => set({ fullDayHours: e.target.value })} />
          </Field>
          <Field id="half-day" label="Half day (hours)">
            <Input id="half-day" type="number" min={0} max={24} step={0.5} disabled={disabled} value={value.halfDayHours} onChange={(e) => set({ halfDayHours: e.target.value })} />
          </Field>
          <Field id="early-leave" label="Early leave cutoff" hint="Leave before this time without a full day = absent. Leave after = half day. Clear the time to use hours only.">
            <Input id="early-leave" type="time" disabled={disabled} value={value.earlyLeaveCutoffTime} onChange={(e) => set({ earlyLeaveCutoffTime: e.target.value })} />
          </Field>
          <Field id="overtime-after" label="Overtime after (hours)" hint="Extra hours after this count as overtime on checkout. Empty = full-day hours.">
            <Input id="overtime-after" type="number" min={0} max={24} step={0.5} placeholder={value.fullDayHours} disabled={disabled} value={value.overtimeAfterHours} onChange={(e) => set({ overtimeAfterHours: e.target.value })} />
          </Field>
        </div>
        <div className="flex items-start justify-between gap-3">
          <div>
            <Label htmlFor="short-review">Short sessions need review</Label>
            <p className="text-xs text-muted-foreground">Below half-day threshold → owner review instead of present/absent auto-mark.</p>
          </div>
          <Switch id="short-review" checked={value.shortSessionRequiresReview} disabled={disabled} onCheckedChange={(v) => set({ shortSessionRequiresReview: v })} />
        </div>
        <p className="text-xs text-muted-foreground">Defaults: 8h present, 4h half day. A 10-minute in-and-out is never marked Present.</p>
      </CardContent>
    </Card>
  );
}
