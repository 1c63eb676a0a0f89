import { vi } from 'vitest';
import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';

type Globals = Record<string, unknown>;

/** How the fake shell answers one command: a value, or a refusal with the shell's text. */
export type ShellAnswer = { value: unknown } | { refuse: string } | { hold: Promise<unknown> };

/**
 * Puts a fake shell bridge on the window. Each command answers from `answers` (the version
 * query answers `version` unless told otherwise); every call is recorded.
 */
export function installFakeShell(version = '1.0.2', answers: Record<string, ShellAnswer> = {}) {
  const calls: string[] = [];
  const invoke = vi.fn(async (command: string) => {
    calls.push(command);
    const answer = answers[command] ?? (command === 'plugin:app|version' ? { value: version } : { value: null });
    if ('refuse' in answer) throw answer.refuse;
    if ('hold' in answer) return answer.hold;
    return answer.value;
  });
  (window as unknown as Globals)[SHELL_CONSTANTS.bridgeGlobalNames[0]] = { invoke };
  return { calls, invoke, answers };
}

export function removeFakeShell(): void {
  for (const name of SHELL_CONSTANTS.bridgeGlobalNames) delete (window as unknown as Globals)[name];
}

export interface FakeManifestCloud {
  /** What the next manifest read answers: a body, a status without body, or a network failure. */
  reply: { body: unknown } | { status: number } | 'network-error';
  readonly requests: { url: string; init: RequestInit }[];
}

/** Replaces `fetch` with a cloud that serves the version manifest. */
export function installManifestCloud(desktop: { latest: string; minRequired: string; notes?: string }): FakeManifestCloud {
  const cloud: FakeManifestCloud = { reply: { body: { data: { desktop } } }, requests: [] };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
      cloud.requests.push({ url: String(input), init });
      const reply = cloud.reply;
      if (reply === 'network-error') throw new TypeError('Failed to fetch');
      if ('status' in reply) return new Response('{}', { status: reply.status });
      return new Response(JSON.stringify(reply.body), { status: 200 });
    }),
  );
  return cloud;
}

export function manifestBody(latest: string, minRequired: string, notes?: string) {
  return { body: { desktop: { latest, minRequired, ...(notes === undefined ? {} : { notes }) } } };
}
