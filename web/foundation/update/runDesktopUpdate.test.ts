// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setApiRuntime } from '../api/apiRuntime';
import { getDesktopCurrentVersion } from './getDesktopCurrentVersion';
import { installerDownloadUrl, openDesktopInstallerDownload } from './installerDownload';
import { runDesktopUpdate } from './runDesktopUpdate';
import { installFakeShell, removeFakeShell } from './updateGate.testkit';

afterEach(() => {
  removeFakeShell();
  setApiRuntime(null);
  vi.restoreAllMocks();
});

describe('runDesktopUpdate', () => {
  it('answers "Not running in desktop shell" without a shell', async () => {
    await expect(runDesktopUpdate()).resolves.toEqual({
      ok: false,
      message: 'Not running in desktop shell',
      outcome: 'not-in-shell',
    });
  });

  it.each([
    ['no update', { 'plugin:updater|check': { value: null } }, { ok: true, message: 'Already up to date', outcome: 'up-to-date' }],
    ['an update', { 'plugin:updater|check': { value: { available: true } } }, { ok: true, outcome: 'restarting' }],
    [
      'a refused download',
      { 'plugin:updater|check': { value: { available: true } }, 'plugin:updater|download_and_install': { refuse: 'Update refused' } },
      { ok: false, message: 'Auto-update unavailable — opening installer download in your browser.', outcome: 'failed' },
    ],
    [
      'a refused restart',
      { 'plugin:updater|check': { value: { available: true } }, 'plugin:process|restart': { refuse: 'Command restart not allowed by ACL' } },
      { ok: false, message: 'Auto-update unavailable — opening installer download in your browser.', outcome: 'failed' },
    ],
  ] as const)('with %s', async (_case, answers, expected) => {
    installFakeShell('1.0.2', answers);
    await expect(runDesktopUpdate()).resolves.toEqual(expected);
  });
});

describe('getDesktopCurrentVersion', () => {
  it.each([
    ['the shell’s answer', () => installFakeShell('1.0.7'), '1.0.7'],
    ['no shell', () => undefined, '0.0.0'],
    ['a refused query', () => installFakeShell('', { 'plugin:app|version': { refuse: 'not allowed' } }), '0.0.0'],
    ['an empty answer', () => installFakeShell(''), '0.0.0'],
  ])('gives %s', async (_case, arrange, expected) => {
    arrange();
    await expect(getDesktopCurrentVersion()).resolves.toBe(expected);
  });
});

describe('installer download', () => {
  it('lives on the cloud origin and names the wanted version, URL-encoded', () => {
    setApiRuntime({ configuredCloudOrigin: () => 'https://cloud.example/', defaultCloudOrigin: () => 'https://fallback.example' });
    expect(installerDownloadUrl()).toBe('https://cloud.example/downloads/kalvendrix-setup.exe');
    expect(installerDownloadUrl('1.2.0 beta&x')).toBe('https://cloud.example/downloads/kalvendrix-setup.exe?v=1.2.0%20beta%26x');
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    openDesktopInstallerDownload('1.0.3');
    expect(open).toHaveBeenCalledWith('https://cloud.example/downloads/kalvendrix-setup.exe?v=1.0.3', '_blank', 'noopener,noreferrer');
  });
});
