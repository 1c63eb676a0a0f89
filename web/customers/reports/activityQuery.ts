import { buildCursorListUrl } from '@/foundation/api';

export const ACTIVITY_MODULES: readonly [string, string][] = [
  ['all', 'All'],
  ['invoices', 'Invoices'],
  ['inventory', 'Inventory'],
  ['purchases', 'Purchases'],
  ['expenses', 'Expenses'],
  ['udhaar', 'Udhaar'],
  ['returns', 'Returns'],
  ['offers', 'Offers'],
  ['staff', 'Staff'],
  ['attendance', 'Attendance'],
  ['engagement', 'Engagement'],
  ['deliveries', 'Deliveries'],
];

export const ACTIVITY_DATES: readonly [string, string][] = [
  ['all', 'All time'],
  ['today', 'Today'],
  ['week', 'This week'],
  ['month', 'This month'],
  ['custom', 'Custom'],
];

export interface ActivityFilters {
  q?: string;
  module?: string;
  date?: string;
  from?: string;
  to?: string;
  userId?: string | null;
}

/** The trail's list address: blanks and "all" left out, a range only for "custom". */
export function activityListUrl(filters: ActivityFilters, cursor?: string | null): string {
  const custom = filters.date === 'custom';
  return buildCursorListUrl(
    '/api/v1/shop/activity',
    {
      q: filters.q?.trim() || undefined,
      module: filters.module && filters.module !== 'all' ? filters.module : undefined,
      date: filters.date && filters.date !== 'all' ? filters.date : undefined,
      from: custom ? filters.from : undefined,
      to: custom ? filters.to : undefined,
      userId: filters.userId || undefined,
      limit: 50,
    },
    cursor,
  );
}

export interface ActivityDetail {
  actor: { name: string; role: string } | null;
  description: string;
  details: { label: string; value: unknown }[];
  corrupt: boolean;
  entityType: string | null;
  entityId: string | null;
}

/** The sentences under a detail's pairs: none recorded, and some unreadable, may both hold. */
export function activityDetailNotes(detail: Pick<ActivityDetail, 'details' | 'corrupt'>): string[] {
  const notes: string[] = [];
  if ((detail.details ?? []).length === 0) notes.push('No extra details recorded.');
  if (detail.corrupt) notes.push('Some details could not be read.');
  return notes;
}
