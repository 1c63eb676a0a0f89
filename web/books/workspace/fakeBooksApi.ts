import { vi } from 'vitest';

/** What the books views' component tests answer in place of the cloud: GETs by path, POSTs by one mock. */
export const answers = new Map<string, unknown>();
export const sent: { method: string; path: string; body?: unknown }[] = [];
export const postAnswer = vi.fn<() => unknown>();

/** The foundation's API module with `apiFetch` answered from the maps above. */
export function withFakeApiFetch<T extends object>(api: T): T {
  return {
    ...api,
    apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
      const method = init?.method ?? 'GET';
      sent.push({ method, path, body: init?.body ? JSON.parse(String(init.body)) : undefined });
      if (method === 'POST') return postAnswer();
      if (!answers.has(path)) throw new Error('Not found');
      return answers.get(path);
    }),
  };
}

export function resetFakeApi(): void {
  answers.clear();
  sent.length = 0;
  postAnswer.mockReset();
}
