/**
 * What the search palette lists: the actions, every navigation entry and the settings pages
 * without a query; with one, the entries whose label holds it and the cloud's matches.
 */
import type { BusinessTypeConfig } from '../org/businessTypes';
import type { NavEntry } from './navTypes';

export type PaletteItem =
  | { id: string; label: string; kind: 'href'; href: string }
  | { id: string; label: string; kind: 'dev-mode' };

export interface PaletteSection {
  heading: string;
  items: PaletteItem[];
}

export interface SearchMatches {
  projects: { id: string; name: string }[];
  vendors: { id: string; name: string }[];
}

export const NO_SEARCH_MATCHES: SearchMatches = { projects: [], vendors: [] };

export interface PaletteInput {
  query: string;
  navigation: readonly NavEntry[];
  showProjects: boolean;
  businessType: BusinessTypeConfig;
  /** The branch-scoped invoice settings page. */
  invoiceSettingsHref: string;
  retailUnlockOffered: boolean;
  matches: SearchMatches;
}

function link(id: string, label: string, href: string): PaletteItem {
  return { id, label, kind: 'href', href };
}

function flatten(entries: readonly NavEntry[]): NavEntry[] {
  return entries.flatMap((entry) => [entry, ...flatten(entry.children ?? [])]);
}

/** The query asks for the retail unlock. */
export function asksForDevMode(query: string): boolean {
  const text = query.trim().toLowerCase();
  return text === 'dev' || text.includes('dev mode') || text.includes('devmode') || text.includes('developer');
}

function readMatchList(value: unknown): { id: string; name: string }[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((row) => {
    const r = row as { id?: unknown; name?: unknown; title?: unknown } | null;
    const id = typeof r?.id === 'string' ? r.id : typeof r?.id === 'number' ? String(r.id) : '';
    const name = typeof r?.name === 'string' ? r.name : typeof r?.title === 'string' ? r.title : '';
    return id && name ? [{ id, name }] : [];
  });
}

export function readSearchMatches(answer: unknown): SearchMatches {
  const a = answer as { projects?: unknown; vendors?: unknown } | null;
  return { projects: readMatchList(a?.projects), vendors: readMatchList(a?.vendors) };
}

export function paletteSections(input: PaletteInput): PaletteSection[] {
  const actions: PaletteItem[] = [link('action:shortcuts', 'Keyboard shortcuts', '/shortcuts')];
  if (input.showProjects) {
    actions.push(
      link('action:new-expense', 'New Expense', '/expenses/new'),
      link('action:new-work-item', input.businessType.newWorkItemLabel, '/work-orders/new'),
    );
  }
  const navigate: PaletteItem[] = [];
  const seen = new Set<string>();
  for (const entry of flatten(input.navigation)) {
    if (seen.has(entry.href)) continue;
    seen.add(entry.href);
    navigate.push(link(`nav:${entry.key}:${entry.href}`, entry.label, entry.href));
  }
  const settings: PaletteItem[] = [
    link('settings:invoice', 'Invoice settings', input.invoiceSettingsHref),
    link('settings:organization', 'Organization settings', '/settings/organization'),
    link('settings:members', 'Members', '/settings/members'),
    link('settings:shortcuts', 'Keyboard shortcuts', '/settings/shortcuts'),
  ];
  const base: PaletteSection[] = [
    { heading: 'Actions', items: actions },
    { heading: 'Navigate', items: navigate },
    { heading: 'Settings', items: settings },
  ];

  const query = input.query.trim().toLowerCase();
  if (query === '') return base;

  const sections: PaletteSection[] = [];
  if (input.retailUnlockOffered && asksForDevMode(input.query)) {
    sections.push({ heading: 'Actions', items: [{ id: 'action:dev-mode', label: 'DEV Mode', kind: 'dev-mode' }] });
  }
  for (const section of base) {
    const items = section.items.filter((item) => item.label.toLowerCase().includes(query));
    if (items.length === 0) continue;
    const same = sections.find((s) => s.heading === section.heading);
    if (same) same.items.push(...items);
    else sections.push({ heading: section.heading, items });
  }
  if (input.matches.projects.length > 0) {
    sections.push({
      heading: input.businessType.workItemPlural,
      items: input.matches.projects.map((p) => link(`project:${p.id}`, p.name, `/projects/${encodeURIComponent(p.id)}`)),
    });
  }
  if (input.matches.vendors.length > 0) {
    sections.push({ heading: 'Vendors', items: input.matches.vendors.map((v) => link(`vendor:${v.id}`, v.name, '/projects')) });
  }
  return sections;
}
