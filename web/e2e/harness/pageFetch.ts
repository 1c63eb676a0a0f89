import type { Page } from 'playwright-core';

export type PageFetchResult =
  | { ok: true; status: number; text: string; json: unknown; contentType: string | null }
  | { ok: false; error: string };

/** Runs fetch inside the page, so origin, cookies and the offline switch apply as for its own scripts. */
export function pageFetch(page: Page, path: string, init: RequestInit = {}): Promise<PageFetchResult> {
  return page.evaluate(
    async ({ path, init }) => {
      try {
        const res = await fetch(path, init);
        const text = await res.text();
        let json: unknown = undefined;
        try {
          json = JSON.parse(text);
        } catch {
          json = undefined;
        }
        return { ok: true as const, status: res.status, text, json, contentType: res.headers.get('content-type') };
      } catch (e) {
        return { ok: false as const, error: e instanceof Error ? `${e.name}: ${e.message}` : String(e) };
      }
    },
    { path, init },
  );
}

export function postJson(page: Page, path: string, body: unknown): Promise<PageFetchResult> {
  return pageFetch(page, path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}
