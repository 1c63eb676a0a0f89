import { vi } from 'vitest';
import { setActiveBranchId } from '../api/activeBranch';
import { setActiveOrganizationId } from '../api/activeOrganization';
import { setApiRuntime } from '../api/apiRuntime';
import { setLocalApi } from '../api/localApiPort';
import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';
import { emptyAuthState, useAuthStore } from './authStore';
import type { NativeDisplayCache } from './displayCache';
import { setSessionHooks } from './sessionHooks';
import { setCashierRedirectRules } from './postAuthRedirect';
import { connectSessionAccessToken } from './connectAccessToken';

const BRIDGE = SHELL_CONSTANTS.bridgeGlobalNames[0];

/** The shell's token file behind the page bridge, with refusals on request. */
export class FakeTokenShell {
  file: string | null = null;
  readonly calls: { cmd: string; args: Record<string, unknown> }[] = [];
  saveRefusal: string | null = null;
  loadRefusal: string | null = null;

  install(): this {
    Object.defineProperty(window, BRIDGE, {
      value: { invoke: (cmd: string, args: unknown) => this.invoke(cmd, (args ?? {}) as Record<string, unknown>) },
      configurable: true,
    });
    return this;
  }

  static uninstall(): void {
    delete (window as unknown as Record<string, unknown>)[BRIDGE];
  }

  record(): Record<string, unknown> | null {
    return this.file === null ? null : (JSON.parse(this.file) as Record<string, unknown>);
  }

  store(record: Record<string, unknown>): void {
    this.file = JSON.stringify(record);
  }

  callsOf(cmd: string) {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  private async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ cmd, args });
    switch (cmd) {
      case 'load_native_tokens':
        if (this.loadRefusal) throw this.loadRefusal;
        return this.file;
      case 'save_native_tokens':
        if (this.saveRefusal) throw this.saveRefusal;
        this.file = String(args.payload);
        return null;
      case 'clear_native_tokens':
        this.file = null;
        return null;
      case 'navigate_bundled_path':
        return null;
      default:
        throw `unknown command ${cmd}`;
    }
  }
}

export type CloudReply = { status?: number; json?: unknown } | 'network-error' | 'hang';

export interface CloudRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  credentials: RequestCredentials | undefined;
  body: unknown;
  at: number;
}

type Handler = (request: CloudRequest) => CloudReply | Promise<CloudReply>;

export const ok = (data: unknown): CloudReply => ({ status: 200, json: { data } });
export const refused = (status: number, code: string, message = code): CloudReply => ({
  status,
  json: { error: { code, message, details: null } },
});

/** `fetch` answered by handlers keyed "METHOD /path"; every request is recorded. */
export class FakeCloud {
  readonly requests: CloudRequest[] = [];
  private readonly handlers = new Map<string, Handler>();

  on(route: string, handler: Handler | CloudReply): this {
    this.handlers.set(route, typeof handler === 'function' ? handler : () => handler);
    return this;
  }

  /** Answers the replies in turn; the last one repeats. */
  sequence(route: string, replies: CloudReply[]): this {
    let next = 0;
    return this.on(route, () => replies[Math.min(next++, replies.length - 1)]!);
  }

  seen(route: string): CloudRequest[] {
    const [method, path] = route.split(' ');
    return this.requests.filter((r) => r.method === method && r.path === path);
  }

  install(): this {
    vi.stubGlobal('fetch', async (input: RequestInfo | URL, init: RequestInit = {}) => {
      const url = new URL(String(input), 'http://localhost:3000');
      const headers: Record<string, string> = {};
      new Headers(init.headers).forEach((value, name) => {
        headers[name] = value;
      });
      const request: CloudRequest = {
        method: (init.method ?? 'GET').toUpperCase(),
        path: url.pathname,
        headers,
        credentials: init.credentials,
        body: typeof init.body === 'string' && init.body !== '' ? JSON.parse(init.body) : undefined,
        at: Date.now(),
      };
      this.requests.push(request);
      const handler = this.handlers.get(`${request.method} ${request.path}`);
      const reply = handler ? await handler(request) : refused(404, 'NOT_FOUND');
      if (reply === 'network-error') throw new TypeError('Failed to fetch');
      if (reply === 'hang') {
        return new Promise<Response>((_resolve, reject) => {
          init.signal?.addEventListener('abort', () => reject(new DOMException('The operation was aborted.', 'AbortError')));
        });
      }
      return new Response(reply.json === undefined ? '' : JSON.stringify(reply.json), { status: reply.status ?? 200 });
    });
    return this;
  }
}

export const SHOP_ORG = 'org-shop';
export const OTHER_ORG = 'org-other';

/** A signed-in owner of one shop, as "/me" answers it. */
export function meAnswer(overrides: Record<string, unknown> = {}) {
  return {
    id: 'user-1',
    name: 'Rajesh Sharma',
    email: 'owner@example.test',
    phone: null,
    isPlatformAdmin: false,
    organizationMembers: [
      { organizationId: SHOP_ORG, role: 'OWNER', organization: { name: 'Sharma Stores', businessType: 'SHOPKEEPER' } },
      { organizationId: OTHER_ORG, role: 'PARTNER', organization: { name: 'Other Works', businessType: 'CONTRACTOR' } },
    ],
    ...overrides,
  };
}

export function listAnswer(activeOrganizationId: string | null = SHOP_ORG) {
  return {
    activeOrganizationId,
    organizations: [
      {
        id: SHOP_ORG,
        name: 'Sharma Stores',
        role: 'OWNER',
        businessType: 'SHOPKEEPER',
        shopSector: 'GROCERY',
        enableStaff: true,
        enabledModules: { shop_sales: true },
        orgSettings: { shop: { billPrefix: 'SS' } },
        timezone: 'Asia/Kolkata',
        linkedStaff: null,
      },
      {
        id: OTHER_ORG,
        name: 'Other Works',
        role: 'PARTNER',
        businessType: 'CONTRACTOR',
        shopSector: null,
        enableStaff: false,
        enabledModules: {},
        orgSettings: null,
        timezone: 'Asia/Kolkata',
        linkedStaff: null,
      },
    ],
  };
}

/** A token record that expires `inMs` from now. */
export function tokenRecord(inMs: number, extra: Record<string, unknown> = {}) {
  return { accessToken: 'access-old', refreshToken: 'refresh-old', accessExpiresIn: 900, accessExpiresAt: Date.now() + inMs, ...extra };
}

export interface SessionWorld {
  shell: FakeTokenShell | null;
  cloud: FakeCloud;
  setOnline(online: boolean): void;
}

/** A clean page: empty storage and store, no hooks; inside the shell unless told otherwise. */
export function freshSessionWorld({ inShell = true }: { inShell?: boolean } = {}): SessionWorld {
  localStorage.clear();
  sessionStorage.clear();
  FakeTokenShell.uninstall();
  setActiveOrganizationId(null);
  setActiveBranchId(null);
  setSessionHooks(null);
  setLocalApi(null);
  setCashierRedirectRules(null);
  let online = true;
  setApiRuntime({ isOnline: () => online });
  useAuthStore.setState(emptyAuthState());
  connectSessionAccessToken();
  const shell = inShell ? new FakeTokenShell().install() : null;
  const cloud = new FakeCloud().install();
  return { shell, cloud, setOnline: (value) => (online = value) };
}

export function leaveSessionWorld(): void {
  FakeTokenShell.uninstall();
  setApiRuntime(null);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
}

/** The display cache of the shop's owner, stamped now. */
export function displayCacheFixture(overrides: Partial<NativeDisplayCache> = {}): NativeDisplayCache {
  return {
    userName: 'Rajesh Sharma',
    userEmail: 'owner@example.test',
    activeOrganizationId: SHOP_ORG,
    activeOrganizationName: 'Sharma Stores',
    activeBusinessType: 'SHOPKEEPER',
    activeShopSector: 'GROCERY',
    activeOrgSettings: null,
    timezone: 'Asia/Kolkata',
    enableStaff: true,
    enabledModules: { shop_sales: true },
    role: 'OWNER',
    linkedStaffId: null,
    linkedStaffName: null,
    linkedStaffAccess: null,
    linkedStaffCanViewAttendance: false,
    isPlatformAdmin: false,
    defaultBranchId: 'branch-main',
    defaultBranchCode: 'main',
    cachedAt: new Date().toISOString(),
    ...overrides,
  };
}

/** Runs fake time forward until the promise settles (at most `limitMs`). */
export async function settle<T>(promise: Promise<T>, limitMs = 60_000, stepMs = 50): Promise<T> {
  let done = false;
  const watched = promise.finally(() => {
    done = true;
  });
  // Rejections are the caller's to see once it awaits the answer, not unhandled ones meanwhile.
  watched.catch(() => undefined);
  for (let spent = 0; !done && spent < limitMs; spent += stepMs) await vi.advanceTimersByTimeAsync(stepMs);
  return watched;
}
