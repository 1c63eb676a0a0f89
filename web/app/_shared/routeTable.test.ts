import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { bundledShellPathAndQuery } from '@/foundation/shell/bundledPath';
import { resolveNativeRouteId, resolveNativeRouteToken } from '@/foundation/shell/resolveNativeRouteId';
import { shellEnvironmentFor } from '@/foundation/shell/shellEnvironment';
import { APP_ROUTES } from './routeTable';

const APP_DIR = path.resolve(__dirname, '..');

/** Route folders holding a page, in the table's form; private folders ("_…") are no routes. */
function pageRoutes(dir = APP_DIR, route = ''): string[] {
  const found: string[] = [];
  for (const entry of readdirSync(dir)) {
    const full = path.join(dir, entry);
    if (statSync(full).isDirectory()) {
      if (!entry.startsWith('_')) found.push(...pageRoutes(full, `${route}/${entry}`));
    } else if (entry === 'page.tsx') {
      found.push(route === '' ? '/' : route);
    }
  }
  return found;
}

const exported = (route: string) => route.replace(/\[[^\]]+\]/g, '_');
const params = (route: string) => [...route.matchAll(/\[([^\]]+)\]/g)].map((m) => m[1]!);

/** A real address of the route: a branch code, fresh UUIDs and an invitation token. */
function realAddress(route: string): { address: string; values: Record<string, string> } {
  const values: Record<string, string> = {};
  const address = route.replace(/\[([^\]]+)\]/g, (_, name: string) => {
    values[name] = name === 'branch' ? 'main' : name === 'token' ? 'k3Jz9_QmW-0aXvB7' : crypto.randomUUID();
    return values[name]!;
  });
  return { address, values };
}

describe('the page set', () => {
  it('has a page for every route of the table and no page outside it', () => {
    expect(new Set(APP_ROUTES).size).toBe(APP_ROUTES.length);
    expect([...pageRoutes()].sort()).toEqual([...APP_ROUTES].sort());
  });

  // Loading the pages pulls in the whole foundation once: 13 s on an idle machine, over a minute
  // on a busy one. A module loop across the subsystems stalls the loading for good, which the
  // time-out still catches.
  it('exports every variable segment once as "_"', { timeout: 150_000 }, async () => {
    const dynamicRoutes = APP_ROUTES.filter((r) => params(r).length > 0);
    const pages = await Promise.all(
      dynamicRoutes.map((route) => import(/* @vite-ignore */ path.join(APP_DIR, route, 'page.tsx'))),
    );
    for (const [i, route] of dynamicRoutes.entries()) {
      const expected = Object.fromEntries(params(route).map((name) => [name, '_']));
      expect(await pages[i].generateStaticParams(), route).toEqual([expected]);
    }
  });

  it.each(APP_ROUTES.filter((r) => params(r).length > 0))(
    'opens a real address of %s on its built-in page and reads its values back',
    (route) => {
      const { address, values } = realAddress(route);
      const { pathname, search } = bundledShellPathAndQuery(address);
      expect(pathname).toBe(exported(route));
      const page = shellEnvironmentFor(`kalvendrix://app.localhost${pathname}/${search}`);
      const query = new URLSearchParams(search);
      const identifiers = params(route).filter((name) => name !== 'branch' && name !== 'token');
      identifiers.forEach((name, position) => {
        expect(resolveNativeRouteId('_', query.get(position === 0 ? 'nativeId' : `nativeId${position + 1}`), position, page)).toBe(values[name]);
      });
      if (values.token) expect(resolveNativeRouteToken('_', query.get('nativeToken'), page)).toBe(values.token);
    },
  );
});
