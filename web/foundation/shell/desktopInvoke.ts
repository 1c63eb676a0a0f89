/**
 * The one guarded way for pages to call the shell's commands.
 */
import { isDesktopShellRuntime } from './detection';
import { currentShellEnvironment, type ShellEnvironment } from './shellEnvironment';
import { SHELL_CONSTANTS } from './shellConstants.generated';

/** The commands the shell answers. */
export type DesktopCommand =
  | 'save_shop_db'
  | 'load_shop_db'
  | 'persist_shop_db'
  | 'list_shop_orgs'
  | 'local_data_dir'
  | 'list_printers'
  | 'print_pdf_silent'
  | 'print_raw_spooler'
  | 'print_raw_tcp'
  | 'save_native_tokens'
  | 'load_native_tokens'
  | 'clear_native_tokens'
  | 'navigate_bundled_path';

/** A command's arguments: an object with camelCase keys, or raw bytes. */
export type DesktopCommandArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

export type DesktopInvokeFn = (command: string, args?: DesktopCommandArgs) => Promise<unknown>;

/** How long callers wait for the shell before they give up on a command. */
export const DESKTOP_COMMAND_TIMEOUT_MS = {
  default: 30_000,
  list_printers: 15_000,
  print_pdf_silent: 45_000,
} as const;

const MAX_TIMER_DELAY_MS = 2_147_483_647;

interface BridgeObject {
  invoke?: unknown;
  core?: { invoke?: unknown };
}

/** The bridge's command function, or null outside the desktop shell. */
export function getDesktopInvoke(env: ShellEnvironment = currentShellEnvironment()): DesktopInvokeFn | null {
  if (!isDesktopShellRuntime(env)) return null;
  for (const name of SHELL_CONSTANTS.bridgeGlobalNames) {
    const bridge = env.globals[name] as BridgeObject | null | undefined;
    if (!bridge) continue;
    const invoke = typeof bridge.invoke === 'function' ? bridge.invoke : bridge.core?.invoke;
    if (typeof invoke === 'function') {
      return (command, args) => (invoke as DesktopInvokeFn).call(bridge, command, args ?? {});
    }
  }
  return null;
}

/** The text of a failed command: the shell's own text, or the time-out's. */
export class DesktopCommandError extends Error {
  constructor(
    message: string,
    readonly command: string,
    readonly timedOut = false,
  ) {
    super(message);
    this.name = 'DesktopCommandError';
  }
}

function failureText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/**
 * Sends a command to the shell and waits for its answer at most `timeoutMs`. Outside the
 * desktop shell it answers null at once; several commands also answer null on success, so a
 * caller that must tell "not available" asks `getDesktopInvoke` first.
 *
 * A refusal rejects with a `DesktopCommandError` whose message is the shell's text; a time-out
 * with "Desktop command timed out (<command>)". The command itself may still finish in the
 * shell after a time-out.
 */
export async function desktopInvoke<T = unknown>(
  command: DesktopCommand | string,
  args: DesktopCommandArgs = {},
  timeoutMs: number = DESKTOP_COMMAND_TIMEOUT_MS.default,
  env: ShellEnvironment = currentShellEnvironment(),
): Promise<T | null> {
  const invoke = getDesktopInvoke(env);
  if (!invoke) return null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timedOut = new Promise<never>((_, reject) => {
    // Timers fire at once for delays they cannot hold; such a wait means "no time-out".
    if (!(timeoutMs > 0 && timeoutMs <= MAX_TIMER_DELAY_MS)) return;
    timer = setTimeout(
      () => reject(new DesktopCommandError(`Desktop command timed out (${command})`, command, true)),
      timeoutMs,
    );
  });
  // A bridge that throws instead of rejecting still gets one answer: the rejection.
  const answered = Promise.resolve()
    .then(() => invoke(command, args))
    .then(
    (value) => value as T,
    (reason: unknown) => {
      throw new DesktopCommandError(failureText(reason), command);
    },
  );
  try {
    return await Promise.race([answered, timedOut]);
  } finally {
    clearTimeout(timer);
    // A late refusal after the time-out has nobody waiting for it.
    answered.catch(() => undefined);
  }
}
