import { describe, expect, it } from 'vitest';
import { booksHref, resolveBooksNav, visibleSectionsForArea } from './booksNav';
import { booksPeriodBounds, toAccountingPeriodKey, toBooksPeriodParam } from './booksPeriod';

describe('resolveBooksNav', () => {
  it.each([
    [{}, 'overview', 'trial-balance'],
    [{ tab: 'pnl' }, 'accounts', 'financials'],
    [{ area: 'ledgers', section: 'bank' }, 'accounts', 'bank'],
    [{ area: 'reconciliation' }, 'accounts', 'purchase-reconciliation'],
    [{ area: 'accounts', section: 'gstr2b' }, 'accounts', 'input-reconciliation'],
    [{ area: 'accounts', section: 'nowhere' }, 'accounts', 'parties'],
    [{ area: 'setup', section: 'coa' }, 'setup', 'coa'],
    [{ area: 'settings' }, 'setup', 'gst-profile'],
    [{ area: 'fix', section: 'bank' }, 'fix', 'trial-balance'],
    [{ area: 'toString' }, 'overview', 'trial-balance'],
    // A legacy tab beats area and section alike.
    [{ tab: 'einvoice', area: 'gst', section: 'hsn' }, 'setup', 'irp'],
    [{ tab: 'unknown', area: 'gst', section: 'hsn' }, 'gst', 'hsn'],
    // Advanced sections stay reachable by URL.
    [{ area: 'accounts', section: 'posting-queue' }, 'accounts', 'posting-queue'],
  ])('%j → %s/%s', (query, area, section) => {
    expect(resolveBooksNav(query, null)).toEqual({ area, section });
  });
});

describe('visibleSectionsForArea', () => {
  it('leaves the advanced sections out unless asked', () => {
    const names = (adv: boolean) => visibleSectionsForArea('setup', null, adv).map((s) => s.section);
    expect(names(false)).toEqual(['gst-profile', 'gst-autopilot', 'irp', 'periods', 'certification']);
    expect(names(true)).toContain('coa');
    expect(visibleSectionsForArea('overview', null, true)).toEqual([]);
  });
});

describe('booksHref', () => {
  it.each([
    [{ area: 'overview', section: 'trial-balance', period: '122025' }, '/books?area=overview&section=trial-balance&period=122025'],
    [{ area: 'ledgers', section: 'bank', period: '2025-04' }, '/books?area=accounts&section=bank&period=042025'],
    [{ area: 'elsewhere', period: '2025-4' }, '/books?area=overview'],
    [{ area: 'fix', basePath: '/b' }, '/b?area=fix'],
  ])('%j → %s', (options, href) => {
    expect(booksHref(options)).toBe(href);
  });
});

describe('periods', () => {
  it.each([
    ['042025', '042025', '2025-04'],
    [' 2025-04 ', '042025', '2025-04'],
    ['2025-13', undefined, undefined],
    ['2025-4', undefined, undefined],
    ['132025', undefined, undefined],
    ['002025', undefined, undefined],
    ['', undefined, undefined],
  ])('%j → %s / %s', (value, param, key) => {
    expect(toBooksPeriodParam(value)).toBe(param);
    expect(toAccountingPeriodKey(value)).toBe(key);
  });

  it.each([
    ['042025', '2025-03-31T18:30:00.000Z', '2025-04-30T18:30:00.000Z'],
    ['122025', '2025-11-30T18:30:00.000Z', '2025-12-31T18:30:00.000Z'],
  ])('bounds of %s at midnight IST', (period, from, to) => {
    expect(booksPeriodBounds(period)).toEqual({ from, to });
  });

  it('has no bounds without a period', () => {
    expect(booksPeriodBounds('2025-4')).toBeUndefined();
  });
});
