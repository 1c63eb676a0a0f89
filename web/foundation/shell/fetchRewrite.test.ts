import { describe, expect, it, vi } from 'vitest';
import { FETCH_PATCHED_FLAG, installBundledStaticFetchRewrite, rewriteFetchInputForBundledStaticExport } from './fetchRewrite';
import { shellEnvironmentFor } from './shellEnvironment';

const ORIGIN = 'kalvendrix://app.localhost';
const INVOICE_ID = '123e4567-e89b-12d3-a456-426614174000';

describe('route data requests on the shell origin', () => {
  it.each([
    ['/shop/b/main/invoices/index.txt?_rsc=1', `${ORIGIN}/dashboard/`, `${ORIGIN}/shop/b/_/invoices/index.txt?_rsc=1`],
    [`${ORIGIN}/shop/b/all/__next._tree.txt`, ORIGIN, `${ORIGIN}/shop/b/_/__next._tree.txt`],
    [`/projects/${INVOICE_ID}/index.txt`, ORIGIN, `${ORIGIN}/projects/_/index.txt`],
    ['scan/index.txt', `${ORIGIN}/shop/b/main/`, `${ORIGIN}/shop/b/_/scan/index.txt`],
  ])('%s on %s goes to %s', (input, page, expected) => {
    expect(rewriteFetchInputForBundledStaticExport(input, page)).toBe(expected);
  });

  it.each([
    '/dashboard/index.txt',
    '/shop/b/_/invoices/index.txt',
    'https://127.0.0.2:8443/shop/b/main/invoices',
    'https://kalvendrix.example/shop/b/main/',
  ])('%s passes unchanged', (input) => {
    expect(rewriteFetchInputForBundledStaticExport(input, ORIGIN)).toBe(input);
  });

  it('rewrites address objects and requests, keeping what the request carries', async () => {
    const url = new URL('http://app.localhost/shop/b/main/returns/');
    expect(rewriteFetchInputForBundledStaticExport(url, 'http://app.localhost/').toString()).toBe(
      'http://app.localhost/shop/b/_/returns/',
    );
    const request = new Request('http://app.localhost/shop/b/main/returns/?a=1', {
      method: 'POST',
      headers: { RSC: '1' },
      body: 'x',
    });
    const rewritten = rewriteFetchInputForBundledStaticExport(request, 'http://app.localhost/') as Request;
    expect(rewritten.url).toBe('http://app.localhost/shop/b/_/returns/?a=1');
    expect(rewritten.method).toBe('POST');
    expect(rewritten.headers.get('RSC')).toBe('1');
    expect(await rewritten.text()).toBe('x');
  });

  it('wraps the page request facility once, and only on pages the shell serves', async () => {
    const original = vi.fn(async () => new Response('ok'));
    const host = { fetch: original, location: { href: `${ORIGIN}/dashboard/` } as Location } as unknown as Parameters<
      typeof installBundledStaticFetchRewrite
    >[0] & Record<string, unknown>;
    const shell = shellEnvironmentFor(`${ORIGIN}/dashboard/`);

    expect(installBundledStaticFetchRewrite(host, shellEnvironmentFor('https://kalvendrix.example/'))).toBe(false);
    expect(host!.fetch).toBe(original);

    expect(installBundledStaticFetchRewrite(host, shell)).toBe(true);
    const wrapped = host!.fetch;
    expect(host![FETCH_PATCHED_FLAG]).toBe(true);
    expect(installBundledStaticFetchRewrite(host, shell)).toBe(true);
    expect(host!.fetch).toBe(wrapped);

    await host!.fetch('/shop/b/main/counter/index.txt', { headers: { RSC: '1' } });
    expect(original).toHaveBeenCalledWith(`${ORIGIN}/shop/b/_/counter/index.txt`, { headers: { RSC: '1' } });
  });
});
