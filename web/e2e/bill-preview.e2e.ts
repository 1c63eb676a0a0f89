// A seeded tax bill in real Chromium: previewed on every paper, rasterised at 203 dpi and exported
// as a one-page PDF 80 mm wide, read back with pdfinfo.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import type { BillCapture, CaptureParity, ReceiptParity } from './harness/billPreviewHarness';
import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { bundleForPage, WEB_DIR } from './harness/pageBundle';

const GLOBAL = '__kxBillHarness';
const OUTPUT = path.join(WEB_DIR, 'e2e', 'output');

let cloud: CloudStandIn;
let browser: BrowserSession;
let script: string;

beforeAll(async () => {
  [cloud, script] = await Promise.all([
    CloudStandIn.start(),
    bundleForPage({ entry: `export * from './e2e/harness/billPreviewHarness';`, resolveDir: WEB_DIR, globalName: GLOBAL, what: 'bill preview' }),
  ]);
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

describe('bill previews in Chromium', () => {
  it('shows the bill on every paper and captures 80 mm at 203 dpi into a one-page PDF', async () => {
    const { page } = browser;
    mkdirSync(OUTPUT, { recursive: true });
    await page.goto('/login');
    // The sign-in page may move on once it has looked at the session: mount on the page it settles on.
    await page.waitForLoadState('networkidle');
    await page.waitForTimeout(1500);
    // Bundled libraries read a process object, which the export build provides and a page bundle does not.
    await page.addScriptTag({ content: `var process = { env: { NODE_ENV: 'production' } };\n${script}` });
    // The demo shop's logo from the stand-in: the captures carry it inside their image.
    await page.evaluate(
      ({ name, url }) => (window as unknown as Record<string, { useLogo(u: string): void }>)[name]!.useLogo(url),
      { name: GLOBAL, url: `${cloud.origin}/brand/sharma-stores-logo.png` },
    );
    for (const paper of ['58mm', '80mm', 'A4', 'A4_HALF']) {
      await page.evaluate(
        ({ name, size }) => (window as unknown as Record<string, { show(p: string): void }>)[name]!.show(size),
        { name: GLOBAL, size: paper },
      );
      await page.waitForFunction((name) => (window as unknown as Record<string, { logoState(): unknown }>)[name]!.logoState() !== null, GLOBAL);
      for (const [width, height] of [[1280, 800], [1024, 680]] as const) {
        await page.setViewportSize({ width, height });
        await page.waitForTimeout(300);
        await page.screenshot({ path: path.join(OUTPUT, `bill-preview-${paper}-${width}x${height}.png`) });
      }
      // The one-pass copy every print uses and the rasteriser's own drawing agree to the pixel.
      const parity = await page.evaluate(
        (name) => (window as unknown as Record<string, { captureParity(): Promise<CaptureParity> }>)[name]!.captureParity(),
        GLOBAL,
      );
      expect(parity, paper).toMatchObject({ differingPixels: 0 });
      expect(parity.width).toBeGreaterThan(400);
    }
    await page.evaluate((name) => (window as unknown as Record<string, { show(p: string): void }>)[name]!.show('80mm'), GLOBAL);
    const result = await page.evaluate(
      (name) => (window as unknown as Record<string, { capture(): Promise<BillCapture> }>)[name]!.capture(),
      GLOBAL,
    );
    expect(result.widthPx).toBe(639);
    expect(result.rasterWidthPx).toBe(639);
    expect(result.darkShare).toBeGreaterThan(0.02);
    expect(result.fileName).toBe('Bill_18_25-26.pdf');
    // The receipt's bytes are the same however its off-screen preview came about.
    const receipt = await page.evaluate(
      (name) => (window as unknown as Record<string, { receiptParity(): Promise<ReceiptParity> }>)[name]!.receiptParity(),
      GLOBAL,
    );
    expect(receipt.differing, `receipt bytes ${receipt.lengths.join(' / ')}`).toEqual([]);
    expect(receipt.lengths[0]).toBeGreaterThan(10_000);
    writeFileSync(path.join(OUTPUT, 'bill-80mm-raster.png'), Buffer.from(result.png.split(',')[1] ?? '', 'base64'));
    const file = path.join(OUTPUT, result.fileName);
    writeFileSync(file, Buffer.from(result.pdfBase64, 'base64'));
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    expect(info).toMatch(/Pages:\s+1\b/);
    const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    expect(Number(size?.[1])).toBeCloseTo((80 / 25.4) * 72, 0);
  });
});
