// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';
import { showDesktopNotification } from './desktopNotification';

const BRIDGE = SHELL_CONSTANTS.bridgeGlobalNames[0]!;
const notice = { id: 'n1', title: 'Low stock', body: 'Rice 5 kg: 2 left' };

function installBridge(answers: Record<string, unknown>) {
  const calls: [string, unknown][] = [];
  const invoke = vi.fn(async (cmd: string, args: unknown) => {
    calls.push([cmd, args]);
    const answer = answers[cmd];
    if (answer instanceof Error) throw answer.message;
    return answer;
  });
  Object.defineProperty(window, BRIDGE, { value: { invoke }, configurable: true });
  return calls;
}

afterEach(() => {
  delete (window as unknown as Record<string, unknown>)[BRIDGE];
  vi.unstubAllGlobals();
});

describe('showDesktopNotification', () => {
  it('inside the shell asks for permission first, then shows the title and body', async () => {
    const calls = installBridge({
      'plugin:notification|is_permission_granted': false,
      'plugin:notification|request_permission': 'granted',
      'plugin:notification|notify': null,
    });
    expect(await showDesktopNotification(notice, () => undefined)).toBe(true);
    expect(calls).toEqual([
      ['plugin:notification|is_permission_granted', {}],
      ['plugin:notification|request_permission', {}],
      ['plugin:notification|notify', { title: 'Low stock', body: 'Rice 5 kg: 2 left' }],
    ]);
  });

  it.each([
    ['permission is refused', { 'plugin:notification|is_permission_granted': false, 'plugin:notification|request_permission': 'denied' }],
    ['the shell refuses the call', { 'plugin:notification|is_permission_granted': new Error('Command not allowed') }],
  ])('shows nothing and throws nothing when %s', async (_name, answers) => {
    const calls = installBridge(answers);
    expect(await showDesktopNotification(notice, () => undefined)).toBe(false);
    expect(calls.some(([cmd]) => cmd === 'plugin:notification|notify')).toBe(false);
  });

  it('outside the shell without web permission shows nothing', async () => {
    vi.stubGlobal('Notification', Object.assign(vi.fn(), { permission: 'default' }));
    expect(await showDesktopNotification(notice, () => undefined)).toBe(false);
  });

  it('uses the web view notification when permitted; its click opens the link', async () => {
    const made: { title: string; options: NotificationOptions; onclick?: () => void; close: () => void }[] = [];
    const Fake = vi.fn(function (this: (typeof made)[number], title: string, options: NotificationOptions) {
      this.title = title;
      this.options = options;
      this.close = vi.fn();
      made.push(this);
    });
    vi.stubGlobal('Notification', Object.assign(Fake, { permission: 'granted' }));
    const calls = installBridge({});
    const open = vi.fn();
    expect(await showDesktopNotification(notice, open)).toBe(true);
    expect(made[0]).toMatchObject({ title: 'Low stock', options: { body: 'Rice 5 kg: 2 left', tag: 'n1' } });
    made[0]!.onclick?.();
    expect(open).toHaveBeenCalled();
    expect(calls).toEqual([]);
  });
});
