// The browser proofs' photographs: each page at the two window sizes every page is looked at in,
// written to e2e/output/ as <name>-<width>x<height>.png, and a signed-in start as a given person.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { postJson } from './pageFetch';

export const PHOTO_OUTPUT = path.resolve(__dirname, '..', 'output');
export const WINDOW_SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;

export async function photograph(page: Page, name: string): Promise<void> {
  mkdirSync(PHOTO_OUTPUT, { recursive: true });
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(PHOTO_OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
}

/** A fresh session for `who`: the page's storage cleared, then the stand-in's sign-in. */
export async function signInAs(page: Page, who: { email: string; password: string }): Promise<void> {
  await page.goto('/login');
  await page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  const answer = await postJson(page, '/api/v1/auth/login', { email: who.email, password: who.password });
  if (!answer.ok || answer.status !== 200) throw new Error(`sign-in as ${who.email} failed`);
}

/**
 * Waits up to 30 s for `text` on the page. On failure the error names the address and the start
 * of the main text, and with `debugName` the page is photographed as output/debug-<debugName>.png.
 */
export async function waitForPageText(page: Page, text: string, debugName?: string): Promise<void> {
  await page
    .getByText(text, { exact: false })
    .first()
    .waitFor({ timeout: 30_000 })
    .catch(async (error: unknown) => {
      if (debugName) {
        mkdirSync(PHOTO_OUTPUT, { recursive: true });
        await page.screenshot({ path: path.join(PHOTO_OUTPUT, `debug-${debugName}.png`) });
      }
      throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('main'))?.slice(0, 600)}`);
    });
}
