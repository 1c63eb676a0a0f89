import { vi } from 'vitest';
import { setActiveBranchId } from '../api/activeBranch';
import { setActiveOrganizationId } from '../api/activeOrganization';
import { setApiRuntime } from '../api/apiRuntime';
import { setLocalApi } from '../api/localApiPort';
import { emptyAuthState, useAuthStore } from '../session/authStore';
import { NATIVE_DISPLAY_CACHE_KEY } from '../session/storageKeys';
import { setLocalBranchRecords, type BranchRecordStore } from './localBranchRecords';
import type { ShopBranch, ShopBranchConfig } from './shopBranchConfig';

export const ORG = 'org-shop';
export const OTHER_ORG = 'org-other';

export type Reply = { status?: number; data?: unknown; error?: { code: string; message: string } } | 'network-error';

export interface SeenRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
}

/** `fetch` answered per "METHOD /path?query"; anything else is a 404. Every request is recorded. */
export class FakeCloud {
  readonly seen: SeenRequest[] = [];
  private readonly replies = new Map<string, Reply>();

  on(route: string, reply: Reply): this {
    this.replies.set(route, reply);
    return this;
  }

  install(): this {
    vi.stubGlobal('fetch', async (input: RequestInfo | URL, init: RequestInit = {}) => {
      const url = new URL(String(input), 'http://localhost:3000');
      const headers: Record<string, string> = {};
      new Headers(init.headers).forEach((value, name) => {
        headers[name] = value;
      });
      const method = (init.method ?? 'GET').toUpperCase();
      const route = `${method} ${url.pathname}${url.search}`;
      this.seen.push({ method, path: `${url.pathname}${url.search}`, headers, body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined });
      const reply = this.replies.get(route) ?? { status: 404, error: { code: 'NOT_FOUND', message: 'Not found' } };
      if (reply === 'network-error') throw new TypeError('Failed to fetch');
      const body = reply.error ? { error: { ...reply.error, details: null } } : { data: reply.data };
      return new Response(JSON.stringify(body), { status: reply.status ?? (reply.error ? 400 : 200) });
    });
    return this;
  }
}

export interface BranchWorld {
  cloud: FakeCloud;
  setOnline(online: boolean): void;
  /** Records of the local store, per store. */
  local: Partial<Record<BranchRecordStore, unknown[]>>;
}

/** A clean page with the shop organisation active, online, inside the shell unless told otherwise. */
export function freshBranchWorld({ inShell = true }: { inShell?: boolean } = {}): BranchWorld {
  localStorage.clear();
  sessionStorage.clear();
  setActiveOrganizationId(ORG);
  setActiveBranchId(null);
  setLocalApi(null);
  let online = true;
  setApiRuntime({ isOnline: () => online, isNativeShell: () => inShell });
  useAuthStore.setState(emptyAuthState());
  const local: BranchWorld['local'] = {};
  setLocalBranchRecords({ readRecords: async (store) => local[store] ?? [] });
  return { cloud: new FakeCloud().install(), setOnline: (value) => (online = value), local };
}

export function leaveBranchWorld(): void {
  setApiRuntime(null);
  setLocalBranchRecords(null);
  setActiveOrganizationId(null);
  setActiveBranchId(null);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
}

export const branch = (id: string, code: string, extra: Partial<ShopBranch> = {}): ShopBranch => ({
  id,
  code,
  name: extra.name ?? `${code} branch`,
  isDefault: false,
  ...extra,
});

export function config(branches: ShopBranch[], extra: Partial<ShopBranchConfig> = {}): ShopBranchConfig {
  return {
    branches,
    lockedBranchId: null,
    canViewAllBranches: true,
    settings: { enabled: true, preset: 'independent', customers: 'ISOLATED', inventory: 'ISOLATED', udhaar: 'ISOLATED' },
    ...extra,
  };
}

/** The session's display cache as the shell keeps it, for the shop organisation unless told otherwise. */
export function storeDisplayCache(overrides: Record<string, unknown> = {}): void {
  localStorage.setItem(
    NATIVE_DISPLAY_CACHE_KEY,
    JSON.stringify({
      userName: 'Priya Verma',
      activeOrganizationId: ORG,
      activeOrganizationName: 'Sharma Stores',
      defaultBranchId: null,
      defaultBranchCode: null,
      cachedAt: new Date().toISOString(),
      ...overrides,
    }),
  );
}
