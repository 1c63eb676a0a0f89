// @vitest-environment jsdom
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SHELL_CONSTANTS } from '@/foundation/shell/shellConstants.generated';
import { FakeShopShell } from './fakeShopShell.testkit';

const BRIDGE = SHELL_CONSTANTS.bridgeGlobalNames[0];

beforeEach(() => {
  vi.resetModules();
  vi.stubGlobal('indexedDB', new IDBFactory());
});

afterEach(() => {
  vi.unstubAllGlobals();
  delete (window as unknown as Record<string, unknown>)[BRIDGE];
});

describe('getLocalDb', () => {
  it('answers one adapter per page that uses the browser-side database outside the shell', async () => {
    const { getLocalDb } = await import('./getLocalDb');
    const db = getLocalDb();
    expect(getLocalDb()).toBe(db);
    expect(db.name).toBe('indexeddb');
    await db.ready;
    await db.putOne('sales', { id: 's1', orgId: 'o', data: { total: 5 } });
    const { pageBrowserLocalDb } = await import('./pageBrowserLocalDb');
    expect(await pageBrowserLocalDb().getById('sales', 's1')).toEqual({ total: 5 });
  });

  it('mirrors into the shell store inside the desktop shell', async () => {
    const shell = new FakeShopShell();
    (window as unknown as Record<string, unknown>)[BRIDGE] = shell.env.globals[BRIDGE];
    const { getLocalDb } = await import('./getLocalDb');
    const db = getLocalDb();
    expect(db.name).toBe('indexeddb');
    expect(await db.getAll('sales', 'o')).toEqual([]);
    expect(shell.callsOf('load_shop_db')).toEqual([{ cmd: 'load_shop_db', args: { orgId: 'o' } }]);
    expect(typeof (window as unknown as Record<string, unknown>).__kxFlushShopSnapshots).toBe('function');
  });
});
