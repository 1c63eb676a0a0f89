import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DESKTOP_COMMAND_TIMEOUT_MS, DesktopCommandError, desktopInvoke, getDesktopInvoke } from './desktopInvoke';
import { shellEnvironmentFor } from './shellEnvironment';

function shellWith(invoke: (cmd: string, args: unknown) => unknown, name = '__KALVENDRIX__') {
  return shellEnvironmentFor('kalvendrix://app.localhost/dashboard/', { globals: { [name]: { invoke } } });
}

const browser = shellEnvironmentFor('https://kalvendrix.example/dashboard/', { globals: {} });

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('desktopInvoke', () => {
  it('gives up on a command the shell never answers, after its own time-out', async () => {
    const invoke = vi.fn(() => new Promise(() => undefined));
    const call = desktopInvoke('list_printers', {}, DESKTOP_COMMAND_TIMEOUT_MS.list_printers, shellWith(invoke));
    const outcome = call.then(
      () => 'answered',
      (error: unknown) => error,
    );

    await vi.advanceTimersByTimeAsync(14_999);
    expect(vi.getTimerCount()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    const error = await outcome;
    expect(error).toBeInstanceOf(DesktopCommandError);
    expect((error as DesktopCommandError).message).toBe('Desktop command timed out (list_printers)');
    expect((error as DesktopCommandError).timedOut).toBe(true);
    expect(invoke).toHaveBeenCalledWith('list_printers', {});
  });

  it('answers with the shell and leaves no timer behind', async () => {
    const env = shellWith(async (cmd, args) => ({ cmd, args }));
    await expect(desktopInvoke('local_data_dir', { probe: 1 }, undefined, env)).resolves.toEqual({
      cmd: 'local_data_dir',
      args: { probe: 1 },
    });
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ['a plain text', () => Promise.reject('Empty path'), 'Empty path'],
    ['an error', () => Promise.reject(new Error('Main window not found')), 'Main window not found'],
    [
      'a throw before any promise',
      () => {
        throw 'invalid args `path` for command `navigate_bundled_path`';
      },
      'invalid args `path` for command `navigate_bundled_path`',
    ],
  ])('passes on the shell refusal given as %s', async (_kind, invoke, text) => {
    const call = desktopInvoke('navigate_bundled_path', { path: '' }, undefined, shellWith(invoke));
    await expect(call).rejects.toMatchObject({ name: 'DesktopCommandError', message: text, timedOut: false });
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([Infinity, 0, 3_000_000_000])('waits without a timer for a time-out of %s', async (timeoutMs) => {
    let answer: (value: unknown) => void = () => undefined;
    const env = shellWith(() => new Promise((resolve) => (answer = resolve)));
    const call = desktopInvoke('print_pdf_silent', {}, timeoutMs, env);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(vi.getTimerCount()).toBe(0);
    answer('printed');
    await expect(call).resolves.toBe('printed');
  });

  it('answers null at once outside the shell', async () => {
    await expect(desktopInvoke('list_printers', {}, 15_000, browser)).resolves.toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('finds the bridge under either global name, and nothing outside the shell', async () => {
    const invoke = vi.fn(async () => 'from the second name');
    const found = getDesktopInvoke(shellWith(invoke, '__KALVENDRIX_INTERNALS__'));
    expect(found).not.toBeNull();
    await expect(found!('load_native_tokens')).resolves.toBe('from the second name');
    expect(invoke).toHaveBeenCalledWith('load_native_tokens', {});

    expect(getDesktopInvoke(browser)).toBeNull();
    // The shell's user agent alone tells the shell, but there is nothing to call.
    expect(
      getDesktopInvoke(shellEnvironmentFor('https://shop.test/', { userAgent: 'x KalvendrixNative/Windows' })),
    ).toBeNull();
  });
});
