import { CalendarDays, Crown } from 'lucide-react';
import { cn } from '@/foundation/ui';
import { isCustomMembershipType, type CustomerMembership } from './membershipTypes';

export interface MembershipBadgeProps {
  membership: Pick<Partial<CustomerMembership>, 'type' | 'name' | 'membershipNumber'>;
  showNumber?: boolean;
  className?: string;
}

const BASE = 'inline-flex items-center gap-1 rounded-full border px-2 py-0.5 text-xs font-semibold';

/** The member mark beside a customer's name: lifetime, custom plan or yearly. */
export function MembershipBadge({ membership, showNumber = false, className }: MembershipBadgeProps) {
  const number = showNumber && membership.membershipNumber ? ` #${membership.membershipNumber}` : '';
  if (membership.type === 'LIFETIME') {
    return (
      <span className={cn(BASE, 'border-amber-300 bg-amber-50 text-amber-800', className)}>
        <Crown aria-hidden className="h-3 w-3" />
        Exclusive{number}
      </span>
    );
  }
  if (isCustomMembershipType(membership.type)) {
    const name = membership.name?.trim() || 'Custom';
    return <span className={cn(BASE, 'border-violet-300 bg-violet-50 text-violet-800', className)}>{name}{number}</span>;
  }
  return (
    <span className={cn(BASE, 'border-sky-300 bg-sky-50 text-sky-800', className)}>
      <CalendarDays aria-hidden className="h-3 w-3" />
      Yearly{number}
    </span>
  );
}
