import { describe, expect, it } from 'vitest';
import { getBusinessTypeConfig } from '../org/businessTypes';
import { asksForDevMode, NO_SEARCH_MATCHES, paletteSections, readSearchMatches, type PaletteInput } from './paletteEntries';

function input(over: Partial<PaletteInput> = {}): PaletteInput {
  return {
    query: '',
    navigation: [
      { href: '/dashboard', label: 'Dashboard', key: 'dashboard' },
      { href: '/shop/b/_/invoices', label: 'Invoices', key: 'shop_sales', children: [{ href: '/shop/b/_/returns', label: 'Returns', key: 'r' }] },
      { href: '/settings/profile', label: 'Settings', key: 'settings' },
    ],
    showProjects: false,
    businessType: getBusinessTypeConfig('SHOPKEEPER'),
    invoiceSettingsHref: '/shop/b/_/invoices/settings',
    retailUnlockOffered: false,
    matches: NO_SEARCH_MATCHES,
    ...over,
  };
}

const view = (sections: ReturnType<typeof paletteSections>) =>
  sections.map((s) => [s.heading, s.items.map((i) => i.label)] as const);

describe('the palette', () => {
  it('lists actions, every entry and the settings without a query', () => {
    expect(view(paletteSections(input()))).toEqual([
      ['Actions', ['Keyboard shortcuts']],
      ['Navigate', ['Dashboard', 'Invoices', 'Returns', 'Settings']],
      ['Settings', ['Invoice settings', 'Organization settings', 'Members', 'Keyboard shortcuts']],
    ]);
  });

  it('adds the project actions with the business type words', () => {
    const sections = paletteSections(input({ showProjects: true, businessType: getBusinessTypeConfig('CONTRACTOR') }));
    expect(sections[0]!.items.map((i) => i.label)).toEqual(['Keyboard shortcuts', 'New Expense', 'New Work Order']);
  });

  it('filters by the query ignoring case and adds the cloud matches', () => {
    const sections = paletteSections(
      input({
        query: 'SETT',
        businessType: getBusinessTypeConfig('ARCHITECT'),
        matches: { projects: [{ id: 'p1', name: 'Settlement villa' }], vendors: [{ id: 'v1', name: 'Settle Tiles' }] },
      }),
    );
    expect(view(sections)).toEqual([
      ['Navigate', ['Settings']],
      ['Settings', ['Invoice settings', 'Organization settings']],
      ['Projects', ['Settlement villa']],
      ['Vendors', ['Settle Tiles']],
    ]);
    expect(sections[2]!.items[0]).toMatchObject({ kind: 'href', href: '/projects/p1' });
    expect(sections[3]!.items[0]).toMatchObject({ href: '/projects' });
  });

  it.each([
    ['dev', true],
    [' Dev ', true],
    ['developer tools', true],
    ['devmode', true],
    ['open dev mode', true],
    ['device', false],
    ['devs', false],
  ])('"%s" asks for the retail unlock: %s', (query, asks) => {
    expect(asksForDevMode(query)).toBe(asks);
  });

  it('offers DEV Mode first only where the unlock is offered', () => {
    expect(paletteSections(input({ query: 'developer tools', retailUnlockOffered: true }))[0]?.items[0]?.kind).toBe('dev-mode');
    expect(paletteSections(input({ query: 'Dev', retailUnlockOffered: false }))).toEqual([]);
  });

  it('reads only well-formed matches', () => {
    expect(readSearchMatches({ projects: [{ id: 'a', name: 'A' }, { id: 3, title: 'T' }, { name: 'x' }], vendors: 'no' })).toEqual({
      projects: [
        { id: 'a', name: 'A' },
        { id: '3', name: 'T' },
      ],
      vendors: [],
    });
  });
});
