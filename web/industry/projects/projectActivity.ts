import { paiseToRupees } from '@/foundation/money';

export interface ProjectActivityEntry {
  id: string;
  action: string;
  user: { name: string | null } | null;
  entityType: string | null;
  createdAt: string;
  before: unknown;
  after: unknown;
}

const ACTION_TEXTS: Readonly<Record<string, string>> = {
  'expense.created': ' added an expense',
  'expense.updated': ' edited an expense',
  'project.created': ' created this work order',
  'project.updated': ' updated project details',
  'payment.created': ' recorded a payment',
};

function amountOf(side: unknown): unknown {
  return typeof side === 'object' && side !== null ? (side as Record<string, unknown>).amountPaise : undefined;
}

/** "₹" and whole-or-decimal rupees with Indian grouping; "—" when the paise are unreadable. */
function rupeeText(value: unknown): string {
  if (!(typeof value === 'string' && /^-?\d+$/.test(value)) && !(typeof value === 'number' && Number.isInteger(value))) return '—';
  return `₹${paiseToRupees(value).toLocaleString('en-IN', { maximumFractionDigits: 2 })}`;
}

/** One line of the activity tab, beginning with the user's name. */
export function projectActivityLine(entry: Pick<ProjectActivityEntry, 'action' | 'user' | 'before' | 'after'>): string {
  const name = entry.user?.name ?? 'Someone';
  const known = ACTION_TEXTS[entry.action];
  if (!known) return `${name} — ${entry.action.replace(/\./g, ' ')}`;
  let line = `${name}${known}`;
  if (entry.action === 'expense.updated') {
    const before = amountOf(entry.before);
    const after = amountOf(entry.after);
    if (before !== undefined && before !== null && after !== undefined && after !== null) {
      line += ` · ${rupeeText(before)} → ${rupeeText(after)}`;
    }
  }
  return line;
}

/** Edits and project changes carry an "Edited" badge. */
export function isEditedActivity(action: string): boolean {
  return action === 'expense.updated' || action === 'project.updated';
}
