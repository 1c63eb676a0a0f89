import { afterEach, describe, expect, it, vi } from 'vitest';
import { parseCloudHosts } from './cloudSettings';

afterEach(() => {
  vi.unstubAllEnvs();
  vi.resetModules();
});

async function loadWith(env: Record<string, string>) {
  for (const [name, value] of Object.entries(env)) vi.stubEnv(name, value);
  vi.resetModules();
  return (await import('./cloudSettings')).CLOUD_SETTINGS;
}

describe('cloud settings', () => {
  it('fall back to the local stand-in and the public site hosts', async () => {
    const settings = await loadWith({ NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN: '', NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS: '' });
    expect(settings).toEqual({
      configuredOrigin: '',
      origin: 'https://127.0.0.2:8443',
      hosts: ['kalvendrix.example', 'www.kalvendrix.example'],
    });
  });

  it('take the values the build gives', async () => {
    const settings = await loadWith({
      NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN: ' https://api.shop.test ',
      NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS: 'Shop.Test, www.shop.test,,',
    });
    expect(settings).toEqual({
      configuredOrigin: 'https://api.shop.test',
      origin: 'https://api.shop.test',
      hosts: ['shop.test', 'www.shop.test'],
    });
  });

  it('read a host list leniently', () => {
    expect(parseCloudHosts(undefined)).toEqual([]);
    expect(parseCloudHosts(' , ')).toEqual([]);
    expect(parseCloudHosts('A.example')).toEqual(['a.example']);
  });
});
