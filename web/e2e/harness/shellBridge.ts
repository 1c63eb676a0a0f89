// "The shell" for a page in Chromium: the page's bridge runs the real shell's commands
// (tools/shell-invoke) on a private data folder, so tokens and shop snapshots really go through
// the protected files.
//
//   const shell = PrivateShell.create('kx-session-');
//   await exposeShell(browser.page, shell);          // once per page, kept across loads
//   await installShellBridge(browser.page);          // in each loaded document
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';

import { BUILD_DIR } from './paths';

export const SHELL_INVOKE = path.join(BUILD_DIR, 'tools', 'shell-invoke');
// A shop snapshot comes back whole, in Base64.
const MAX_ANSWER_BYTES = 64 * 1024 * 1024;

/** One command's answer: `text` is the JSON it printed, or its failure text. */
export interface ShellAnswer {
  ok: boolean;
  text: string;
}

export class PrivateShell {
  private constructor(
    readonly dataHome: string,
    private readonly folders: Record<string, string>,
  ) {}

  /** A fresh data folder under the temporary folder; `ownConfig` also keeps the shell's settings in it. */
  static create(prefix: string, { ownConfig = false }: { ownConfig?: boolean } = {}): PrivateShell {
    if (!existsSync(SHELL_INVOKE)) throw new Error(`the shell's tools are not built: ${SHELL_INVOKE} is missing`);
    const dataHome = mkdtempSync(path.join(tmpdir(), prefix));
    const folders: Record<string, string> = { XDG_DATA_HOME: dataHome };
    if (ownConfig) folders.XDG_CONFIG_HOME = path.join(dataHome, 'config');
    return new PrivateShell(dataHome, folders);
  }

  /**
   * Runs one command; a failing command answers `ok: false`, it never rejects. The arguments go
   * through standard input: a shop snapshot is longer than one command-line argument may be.
   */
  invoke(command: string, args: unknown = {}): Promise<ShellAnswer> {
    return new Promise((resolve) => {
      const child = execFile(
        SHELL_INVOKE,
        [command, '-'],
        { env: { ...process.env, ...this.folders }, maxBuffer: MAX_ANSWER_BYTES },
        (error, stdout) => resolve({ ok: !error, text: stdout.trim() }),
      );
      child.stdin?.end(JSON.stringify(args));
    });
  }

  remove(): void {
    rmSync(this.dataHome, { recursive: true, force: true });
  }
}

/** Lets the page's documents reach the shell as `kxShellInvoke`. */
export async function exposeShell(page: Page, shell: PrivateShell): Promise<void> {
  await page.exposeFunction('kxShellInvoke', (command: string, argsJson: string) =>
    shell.invoke(command, JSON.parse(argsJson)),
  );
}

/** Gives the loaded document the shell's bridge: `invoke` answers the command's value or rejects with its text. */
export function installShellBridge(page: Page): Promise<void> {
  return page.evaluate(() => {
    const call = (window as unknown as { kxShellInvoke(c: string, a: string): Promise<{ ok: boolean; text: string }> }).kxShellInvoke;
    Object.defineProperty(window, '__KALVENDRIX__', {
      value: {
        invoke: async (command: string, args: unknown) => {
          const answer = await call(command, JSON.stringify(args ?? {}));
          if (!answer.ok) throw answer.text;
          return JSON.parse(answer.text) as unknown;
        },
      },
      configurable: true,
    });
  });
}

/** Runs `body(bundle, arg)` in the page, with the window global that holds a bundled script. */
export function inPageGlobal<G, T, A = undefined>(
  page: Page,
  globalName: string,
  body: (bundle: G, arg: A) => T | Promise<T>,
  arg?: A,
): Promise<T> {
  return page.evaluate(
    async ({ source, globalName, arg }) => {
      const bundle = (window as unknown as Record<string, unknown>)[globalName];
      return (new Function('bundle', 'arg', `return (${source})(bundle, arg);`) as (b: unknown, a: unknown) => unknown)(bundle, arg);
    },
    { source: body.toString(), globalName, arg },
  ) as Promise<T>;
}
