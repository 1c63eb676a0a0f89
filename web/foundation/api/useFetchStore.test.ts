// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setActiveOrganizationId } from './activeOrganization';
import { getQueryClient } from './getQueryClient';
import { invalidateProjectQueries } from './invalidateProjectQueries';
import { useFetchStore } from './useFetchStore';

const KEYS: readonly (readonly unknown[])[] = [
  ['org', 'o', 'dashboard'],
  ['org', 'o', 'projects'],
  ['org', 'o', 'projects', 'merge-list'],
  ['org', 'o', 'project', 'p1', 'summary'],
  ['org', 'o', 'project', 'p2', 'expenses'],
  ['org', 'o', 'legacy', 'shop:sales:today'],
  ['org', 'o', 'legacy', 'shop:stock'],
  ['org', 'other', 'project', 'p1', 'summary'],
];

function staleKeys(): string[] {
  return getQueryClient()
    .getQueryCache()
    .findAll()
    .filter((query) => query.state.isInvalidated)
    .map((query) => query.queryKey.join('/'))
    .sort();
}

beforeEach(() => {
  setActiveOrganizationId('o');
  for (const key of KEYS) getQueryClient().setQueryData(key, 'cached');
});

afterEach(() => {
  getQueryClient().clear();
  setActiveOrganizationId(null);
});

describe('invalidatePrefix', () => {
  it.each<[string, string[]]>([
    ['', KEYS.filter((key) => key[1] === 'o').map((key) => key.join('/')).sort()],
    ['projects', ['org/o/projects', 'org/o/projects/merge-list']],
    ['project:p1', ['org/o/project/p1/summary']],
    ['project:p1:summary', ['org/o/project/p1/summary']],
    ['project:', ['org/o/project/p1/summary', 'org/o/project/p2/expenses', 'org/o/projects', 'org/o/projects/merge-list']],
    ['shop:sales', ['org/o/legacy/shop:sales:today']],
    ['dashboard', ['org/o/dashboard']],
  ])('%j', async (prefix, expected) => {
    await useFetchStore.getState().invalidatePrefix(prefix);
    expect(staleKeys()).toEqual(expected);
  });

  it('does nothing without an active organisation', async () => {
    setActiveOrganizationId(null);
    await useFetchStore.getState().invalidatePrefix('');
    expect(staleKeys()).toEqual([]);
  });
});

describe('invalidateProjectQueries', () => {
  it('marks only the given organisation’s project stale', async () => {
    await invalidateProjectQueries(getQueryClient(), 'o', 'p2');
    expect(staleKeys()).toEqual(['org/o/project/p2/expenses']);
  });
});
