import { afterEach, describe, expect, it } from 'vitest';
import { setApiRuntime, type PageLocation } from './apiRuntime';
import { resolveAbsoluteAppUrl, resolveAppFetchUrl } from './pageAddresses';

const CLOUD = 'https://cloud.example.in';

function page(origin: string): PageLocation {
  const url = new URL(origin);
  return { protocol: url.protocol, hostname: url.hostname, port: url.port, origin };
}

function placeOn(origin: string, nativeShell: boolean, configured = CLOUD): void {
  setApiRuntime({
    isNativeShell: () => nativeShell,
    pageLocation: () => page(origin),
    configuredCloudOrigin: () => configured,
    defaultCloudOrigin: () => 'https://fallback.example.in',
  });
}

afterEach(() => setApiRuntime(null));

describe('resolveAppFetchUrl', () => {
  it.each<[string, string, boolean, string, string?]>([
    ['the shell’s own pages', 'kalvendrix://app.localhost', true, `${CLOUD}/api/v1/auth/me`],
    ['the shell on plain http', 'http://app.localhost', true, `${CLOUD}/api/v1/auth/me`],
    ['the shell’s asset host', 'https://asset.localhost', true, `${CLOUD}/api/v1/auth/me`],
    ['a shell page on localhost', 'http://localhost', true, `${CLOUD}/api/v1/auth/me`],
    ['a shell page on a development server', 'http://localhost:3000', true, '/api/v1/auth/me'],
    ['a shell page on the second development port', 'http://127.0.0.1:3001', true, '/api/v1/auth/me'],
    ['a shell page at a local configured origin', 'http://localhost:4000', true, '/api/v1/auth/me', 'http://localhost:4000'],
    ['a shell that opened the cloud site', 'https://cloud.example.in', true, '/api/v1/auth/me'],
    ['an ordinary browser on the cloud', 'https://cloud.example.in', false, '/api/v1/auth/me'],
    ['an ordinary browser on localhost', 'http://localhost', false, '/api/v1/auth/me'],
  ])('%s', (_name, origin, nativeShell, expected, configured) => {
    placeOn(origin, nativeShell, configured);
    expect(resolveAppFetchUrl('api/v1/auth/me')).toBe(expected);
  });
});

describe('resolveAppFetchUrl refuses another site', () => {
  it.each<[string, boolean]>([
    ['https://cloud.example.in', false],
    ['https://cloud.example.in', true],
    ['kalvendrix://app.localhost', true],
  ])('on %s (shell: %s)', (origin, nativeShell) => {
    placeOn(origin, nativeShell);
    for (const path of ['//evil.example/api/v1/auth/me', '/\\evil.example/api', '///evil.example']) {
      expect(() => resolveAppFetchUrl(path)).toThrow('Not an application path');
    }
    expect(resolveAppFetchUrl('/api/v1/x//y')).toMatch(/\/api\/v1\/x\/\/y$/);
  });
});

describe('resolveAbsoluteAppUrl', () => {
  it.each<[string, string]>([
    ['https://cloud.example.in', 'https://cloud.example.in/invite/t-1'],
    ['https://127.0.0.2:8443', 'https://127.0.0.2:8443/invite/t-1'],
    ['kalvendrix://app.localhost', `${CLOUD}/invite/t-1`],
    ['http://app.localhost', `${CLOUD}/invite/t-1`],
    ['http://localhost:3000', `${CLOUD}/invite/t-1`],
  ])('from %s', (origin, expected) => {
    placeOn(origin, false);
    expect(resolveAbsoluteAppUrl('/invite/t-1')).toBe(expected);
  });
});
