'use client';

import { Label } from '@/foundation/ui';
import { staffOptionLabel, useBillingStaff } from '@/counter';

export interface MemberSaleStaff {
  id: string;
  name: string;
}

/** Who sold the membership, from the counter's own staff list; none links no commission. */
export function MemberStaffSelect({ id, value, onChange }: { id: string; value: MemberSaleStaff | null; onChange: (next: MemberSaleStaff | null) => void }) {
  const staff = useBillingStaff().data ?? [];
  return (
    <div className="space-y-1">
      <Label htmlFor={id}>Sales staff (optional)</Label>
      <select
        id={id}
        className="h-9 w-full rounded-md border bg-background px-2 text-sm"
        value={value?.id ?? ''}
        onChange={(event) => {
          const member = staff.find((row) => row.id === event.target.value);
          onChange(member ? { id: member.id, name: member.name } : null);
        }}
      >
        <option value="">No staff — skip commission link</option>
        {staff.map((member) => (
          <option key={member.id} value={member.id}>
            {staffOptionLabel(member)}
          </option>
        ))}
      </select>
    </div>
  );
}
