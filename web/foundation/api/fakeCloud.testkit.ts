import { vi } from 'vitest';
import type { LocalApiPort } from './localApiPort';
import { noLocalApi } from './localApiPort';

/** What the fake cloud does with one request. */
export type FakeReply =
  | { readonly status?: number; readonly json?: unknown; readonly text?: string }
  | 'network-error'
  | 'hang';

export interface SeenRequest {
  readonly url: string;
  readonly method: string;
  readonly headers: Record<string, string>;
  readonly credentials: RequestCredentials | undefined;
  readonly body: BodyInit | null | undefined;
  readonly at: number;
}

/**
 * Replaces `fetch` with a cloud that answers from a list (the last reply repeats) and records
 * every request with its headers and the (fake) time it was sent.
 */
export function installFakeCloud(replies: readonly FakeReply[]) {
  const seen: SeenRequest[] = [];
  const fake = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const headers: Record<string, string> = {};
    new Headers(init.headers).forEach((value, name) => {
      headers[name] = value;
    });
    seen.push({
      url: String(input),
      method: init.method ?? 'GET',
      headers,
      credentials: init.credentials,
      body: init.body,
      at: Date.now(),
    });
    const reply = replies[Math.min(seen.length - 1, replies.length - 1)] ?? 'network-error';
    if (reply === 'network-error') throw new TypeError('Failed to fetch');
    if (reply === 'hang') {
      return new Promise<Response>((_resolve, reject) => {
        const abort = () => reject(new DOMException('The operation was aborted.', 'AbortError'));
        if (init.signal?.aborted) abort();
        init.signal?.addEventListener('abort', abort);
      });
    }
    const body = reply.text ?? (reply.json === undefined ? '' : JSON.stringify(reply.json));
    return new Response(body, { status: reply.status ?? 200 });
  });
  vi.stubGlobal('fetch', fake);
  return { seen, fake };
}

/** A local-first engine that answers from a function and says which calls it claims. */
export function fakeLocalApi(overrides: Partial<LocalApiPort>): LocalApiPort {
  return { ...noLocalApi, ...overrides };
}

export function cloudError(code: string | undefined, message?: string, details?: unknown) {
  return { error: { code, message, details } };
}
