import { afterEach, describe, expect, it } from 'vitest';
import { setApiRuntime } from './apiRuntime';
import { getCloudOrigin, getPublicAppUrl, normalizeCloudOrigin } from './cloudOrigin';

const FALLBACK = 'https://127.0.0.2:8443';

afterEach(() => setApiRuntime(null));

describe('normalizeCloudOrigin', () => {
  it.each<[string | undefined, string]>([
    [' https://cloud.example.in/ ', 'https://cloud.example.in'],
    ['cloud.example.in', 'https://cloud.example.in'],
    ['http://cloud.example.in:8443', 'https://cloud.example.in:8443'],
    ['HTTP://Cloud.Example.in', 'https://cloud.example.in'],
    ['https://10.0.0.5:8443', 'https://10.0.0.5:8443'],
    ['https://localhost:8443', FALLBACK],
    ['http://127.0.0.1:3000', FALLBACK],
    ['0.0.0.0', FALLBACK],
    ['https://app.localhost', FALLBACK],
    ['https://asset.localhost', FALLBACK],
    ['https://exa mple.in', FALLBACK],
    ['ftp://cloud.example.in', FALLBACK],
    ['', FALLBACK],
    [undefined, FALLBACK],
  ])('%j', (configured, expected) => {
    expect(normalizeCloudOrigin(configured, FALLBACK)).toBe(expected);
  });
});

describe('the configured cloud origin', () => {
  it('is normalised for requests and kept as configured for the public address', () => {
    setApiRuntime({ configuredCloudOrigin: () => 'http://cloud.example.in/', defaultCloudOrigin: () => FALLBACK });
    expect(getCloudOrigin()).toBe('https://cloud.example.in');
    expect(getPublicAppUrl()).toBe('http://cloud.example.in');
  });

  it('is the empty public address when the build names none', () => {
    setApiRuntime({ configuredCloudOrigin: () => '', defaultCloudOrigin: () => FALLBACK });
    expect(getCloudOrigin()).toBe(FALLBACK);
    expect(getPublicAppUrl()).toBe('');
  });
});
