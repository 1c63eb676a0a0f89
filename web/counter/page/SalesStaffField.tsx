'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { Input, Label } from '@/foundation/ui';
import { isRecord, presentText } from '@/counter/storedFields';
import { COUNTER_PAGE_TEXTS } from './pageTexts';

export interface BillingStaffMember {
  id: string;
  name: string;
  role: string | null;
}

export function readBillingStaff(answer: unknown): BillingStaffMember[] {
  const rows = Array.isArray(answer) ? answer : isRecord(answer) && Array.isArray(answer.items) ? answer.items : [];
  return rows.filter(isRecord).flatMap((row) => {
    const id = presentText(row.id);
    const name = presentText(row.name);
    return id && name ? [{ id, name, role: presentText(row.roleTitle) ?? presentText(row.role) }] : [];
  });
}

export function staffOptionLabel(member: BillingStaffMember): string {
  return member.role ? `${member.name} — ${member.role}` : member.name;
}

/** The staff a sale may be credited to, as the counter lists them (one cache for every page). */
export function useBillingStaff(enabled = true) {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  return useQuery({
    queryKey: ['shop', 'billing-staff', orgId],
    queryFn: async () => readBillingStaff(await apiFetch('/api/v1/shop/billing-staff')),
    enabled: enabled && orgId !== null,
    staleTime: 60_000,
  });
}

export interface SalesStaff {
  staffId: string | null;
  typedName: string;
}

export interface SalesStaffFieldProps {
  value: SalesStaff;
  onChange: (next: SalesStaff) => void;
}

/** Who the sale is credited to: a staff member of the list, or a typed name. */
export function SalesStaffField({ value, onChange }: SalesStaffFieldProps) {
  const service = useAuthStore((s) => s.activeBusinessType) === 'SERVICE';
  const staff = useBillingStaff();
  return (
    <div className="grid gap-2">
      <Label htmlFor="counter-sales-staff">{COUNTER_PAGE_TEXTS.salesStaff}</Label>
      <select
        id="counter-sales-staff"
        className="h-9 rounded-md border bg-background px-2 text-sm"
        value={value.staffId ?? ''}
        onChange={(event) => onChange({ staffId: event.target.value || null, typedName: '' })}
      >
        <option value="">—</option>
        {(staff.data ?? []).map((member) => (
          <option key={member.id} value={member.id}>
            {staffOptionLabel(member)}
          </option>
        ))}
      </select>
      <Input
        aria-label="Sales staff name"
        placeholder={COUNTER_PAGE_TEXTS.staffTypedPlaceholder}
        value={value.typedName}
        onChange={(event) => onChange({ staffId: null, typedName: event.target.value })}
      />
      <p className="text-xs text-muted-foreground">{service ? COUNTER_PAGE_TEXTS.staffServiceHint : COUNTER_PAGE_TEXTS.staffHint}</p>
    </div>
  );
}

/** The staff member's name for the bill and its print. */
export function salesStaffName(value: SalesStaff, staff: readonly BillingStaffMember[]): string | null {
  if (value.staffId) return staff.find((member) => member.id === value.staffId)?.name ?? null;
  return presentText(value.typedName);
}
