/** A customer's label: the name, then " · " and the trimmed phone when there is one. */
export function formatCustomerLabel({ name, phone }: { name: string; phone?: string | null }): string {
  const number = phone?.trim();
  return number ? `${name} · ${number}` : name;
}

/** "1 customer", "2 customers". */
export function customerCountText(total: number): string {
  return `${total} customer${total === 1 ? '' : 's'}`;
}

export type TopCustomersPreset = 'today' | 'week' | 'month' | 'date' | 'range';
export type TopCustomersSort = 'amount' | 'orders' | 'items';

export interface TopCustomersDates {
  /** The chosen day for "date", "YYYY-MM-DD". */
  date?: string | null;
  from?: string | null;
  to?: string | null;
  /** Today in the shop's calendar, "YYYY-MM-DD" (for "week"). */
  today?: string | null;
}

function mondayOf(day: string): string {
  const [y, m, d] = day.split('-').map(Number);
  const at = new Date(Date.UTC(y ?? 1970, (m ?? 1) - 1, d ?? 1));
  const back = (at.getUTCDay() + 6) % 7;
  at.setUTCDate(at.getUTCDate() - back);
  return at.toISOString().slice(0, 10);
}

/**
 * The report's query. "This week" asks for this week itself (Monday to today), not the last
 * seven days, so the figures match the caption.
 */
export function topCustomersQuery(preset: TopCustomersPreset, dates: TopCustomersDates, sort: TopCustomersSort): string {
  let period: string;
  if (preset === 'range' && dates.from && dates.to) period = `period=custom&from=${dates.from}&to=${dates.to}`;
  else if (preset === 'date' && dates.date) period = `period=custom&from=${dates.date}&to=${dates.date}`;
  else if (preset === 'week' && dates.today) period = `period=custom&from=${mondayOf(dates.today)}&to=${dates.today}`;
  else if (preset === 'today' || preset === 'week') period = 'period=7d';
  else period = 'period=30d';
  return `${period}&sort=${sort}&limit=25`;
}

function dayDate(day: string): Date {
  const [y, m, d] = day.split('-').map(Number);
  return new Date(Date.UTC(y ?? 1970, (m ?? 1) - 1, d ?? 1));
}

export function topCustomersCaption(preset: TopCustomersPreset, dates: TopCustomersDates): string {
  if (preset === 'today') return 'Last 7 days';
  if (preset === 'week') return 'This week';
  if (preset === 'date' && dates.date) return dayDate(dates.date).toLocaleDateString('en-IN', { timeZone: 'UTC' });
  if (preset === 'range' && dates.from && dates.to) {
    const first = dayDate(dates.from).toLocaleDateString('en-IN', { day: 'numeric', month: 'short', timeZone: 'UTC' });
    const last = dayDate(dates.to).toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });
    return `${first} – ${last}`;
  }
  return 'Last 30 days';
}

export interface TopCustomerRow {
  name: string;
  phone: string | null;
  totalPaise: string;
  orderCount: number;
  itemCount: number;
  averageOrderPaise: string;
  outstandingPaise: string;
  lastPurchaseDate: string | null;
}

export type CustomerMembershipFilter = 'all' | 'members' | 'yearly' | 'lifetime' | 'none';
export type CustomerBillsFilter = 'all' | 'with_bills' | 'without_bills';
export type CustomerSort = 'lastSale' | 'name' | 'bills' | 'amount';

export interface CustomerListFilter {
  search: string;
  membership: CustomerMembershipFilter;
  bills: CustomerBillsFilter;
  sort: CustomerSort;
  sortDir: 'asc' | 'desc';
  /** The membership filter is sent only with the membership module on. */
  membershipModule: boolean;
}

/** The list address of one page of customers. */
export function customerListUrl(filter: CustomerListFilter, cursor?: string | null): string {
  const params = new URLSearchParams();
  const q = filter.search.trim();
  if (q) params.set('q', q);
  else params.set('all', '1');
  params.set('limit', '25');
  params.set('sort', filter.sort);
  params.set('sortDir', filter.sortDir);
  if (filter.bills !== 'all') params.set('spend', filter.bills);
  if (filter.membershipModule && filter.membership !== 'all') params.set('membership', filter.membership);
  if (cursor) params.set('cursor', cursor);
  return `/api/v1/shop/customers?${params.toString()}`;
}

/** The edit form's body; null name problems are the form's to show. */
export function customerEditBody(name: string, phone: string, gstin: string): { name: string; phone: string | null; gstin: string | null } {
  const p = phone.replace(/\D/g, '').trim();
  const g = gstin.replace(/\s+/g, '').toUpperCase().slice(0, 15);
  return { name: name.trim(), phone: p === '' ? null : p, gstin: g === '' ? null : g };
}
