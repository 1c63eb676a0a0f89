import type { BooksStatus } from '../booksStatus';
import { toBooksPeriodParam } from './booksPeriod';

export type BooksArea = 'overview' | 'fix' | 'accounts' | 'gst' | 'setup';

export interface BooksSection {
  section: string;
  label: string;
  /** Left out of the tabs and of the default choice, still reachable by URL. */
  advanced?: boolean;
}

export interface BooksAreaInfo {
  area: BooksArea;
  label: string;
  shortLabel: string;
  sections: readonly BooksSection[];
}

const adv = (section: string, label: string): BooksSection => ({ section, label, advanced: true });

export const BOOKS_AREAS: readonly BooksAreaInfo[] = [
  { area: 'overview', label: 'Overview', shortLabel: 'Overview', sections: [] },
  { area: 'fix', label: 'Fix problems', shortLabel: 'Fix', sections: [] },
  {
    area: 'accounts',
    label: 'Accounts',
    shortLabel: 'Accounts',
    sections: [
      { section: 'parties', label: 'Parties' },
      { section: 'reports', label: 'Reports' },
      { section: 'trial-balance', label: 'Accounts check' },
      { section: 'financials', label: 'Financials' },
      { section: 'journals', label: 'Manual notes' },
      { section: 'approvals', label: 'Approvals' },
      { section: 'bank', label: 'Bank' },
      { section: 'purchase-reconciliation', label: 'Purchase match' },
      { section: 'input-reconciliation', label: 'Input tax (GSTR-2B)' },
      { section: 'fixed-assets', label: 'Fixed assets' },
      { section: 'depreciation', label: 'Depreciation' },
      { section: 'loans', label: 'Loans' },
      adv('gstr2b', 'Match supplier GST list (legacy)'),
      adv('posting-queue', 'Add to books'),
      adv('integration', 'Integration'),
      adv('audit', 'Audit scans'),
    ],
  },
  {
    area: 'gst',
    label: 'GST & Tax',
    shortLabel: 'GST',
    sections: [
      { section: 'registers', label: 'Registers' },
      { section: 'return-prep', label: 'Return prep' },
      { section: 'export', label: 'Export' },
      { section: 'hsn', label: 'HSN/SAC' },
      { section: 'tds', label: 'TDS/TCS' },
    ],
  },
  {
    area: 'setup',
    label: 'Setup',
    shortLabel: 'Setup',
    sections: [
      { section: 'gst-profile', label: 'GST profile' },
      { section: 'gst-autopilot', label: 'GST autopilot' },
      { section: 'irp', label: 'E-invoice & e-way' },
      { section: 'periods', label: 'Opening balances' },
      { section: 'certification', label: 'Monthly books check' },
      adv('coa', 'Chart of accounts'),
      adv('export-jobs', 'Export jobs'),
      adv('permissions', 'Permissions'),
    ],
  },
];

const AREA_ALIASES: Record<string, BooksArea> = {
  overview: 'overview',
  fix: 'fix',
  accounts: 'accounts',
  gst: 'gst',
  setup: 'setup',
  ledgers: 'accounts',
  reconciliation: 'accounts',
  assets: 'accounts',
  settings: 'setup',
};

const LEGACY_TABS: Record<string, { area: BooksArea; section: string }> = {
  gst: { area: 'gst', section: 'export' },
  books: { area: 'accounts', section: 'trial-balance' },
  pnl: { area: 'accounts', section: 'financials' },
  reports: { area: 'accounts', section: 'reports' },
  bank: { area: 'accounts', section: 'bank' },
  'assets-loans': { area: 'accounts', section: 'fixed-assets' },
  tds: { area: 'gst', section: 'tds' },
  compliance: { area: 'accounts', section: 'input-reconciliation' },
  einvoice: { area: 'setup', section: 'irp' },
};

/** The section an area without sections still carries in its URL. */
const SECTIONLESS_DEFAULT = 'trial-balance';

function own(record: Record<string, unknown>, key: string | null | undefined): boolean {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(record, key);
}

/** The area a URL value means: through its alias, else nothing. */
export function booksAreaOf(value: string | null | undefined): BooksArea | null {
  const key = value?.trim();
  return key && own(AREA_ALIASES, key) ? (AREA_ALIASES[key] ?? null) : null;
}

function areaInfo(area: BooksArea): BooksAreaInfo {
  return BOOKS_AREAS.find((a) => a.area === area) ?? (BOOKS_AREAS[0] as BooksAreaInfo);
}

export function defaultSectionForArea(area: BooksArea): string {
  return areaInfo(area).sections.find((s) => !s.advanced)?.section ?? SECTIONLESS_DEFAULT;
}

/** The area's sections, the advanced ones only when asked. Every area is shown to everyone. */
export function visibleSectionsForArea(
  area: BooksArea,
  _status?: BooksStatus | null,
  includeAdvanced = false,
): BooksSection[] {
  return areaInfo(area).sections.filter((s) => includeAdvanced || !s.advanced);
}

export interface BooksNavQuery {
  area?: string | null;
  section?: string | null;
  tab?: string | null;
}

export interface BooksNav {
  area: BooksArea;
  section: string;
}

// The status is part of the signature so that areas may one day depend on it; today every area shows.
// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function resolveBooksNav(query: BooksNavQuery, _status?: BooksStatus | null): BooksNav {
  const tab = query.tab?.trim();
  const legacy = tab && own(LEGACY_TABS, tab) ? LEGACY_TABS[tab] : undefined;
  if (legacy) return { area: legacy.area, section: legacy.section };
  const rawArea = query.area?.trim() ?? '';
  const area = booksAreaOf(rawArea) ?? 'overview';
  let section = query.section?.trim() ?? '';
  if (section === 'gstr2b') section = 'input-reconciliation';
  if (rawArea === 'reconciliation' && !section) section = 'purchase-reconciliation';
  if (!areaInfo(area).sections.some((s) => s.section === section)) section = defaultSectionForArea(area);
  return { area, section };
}

export interface BooksHrefOptions {
  area: string;
  section?: string | null;
  period?: string | null;
  basePath?: string;
}

export function booksHref({ area, section, period, basePath = '/books' }: BooksHrefOptions): string {
  const params = new URLSearchParams();
  params.set('area', booksAreaOf(area) ?? 'overview');
  if (section) params.set('section', section);
  const normalised = toBooksPeriodParam(period);
  if (normalised) params.set('period', normalised);
  return `${basePath}?${params.toString()}`;
}
