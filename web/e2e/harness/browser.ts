// Debian's Chromium driven by playwright-core, trusting exactly the stand-in's certificate.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';

import type { CloudStandIn } from './cloud';
import { CHROMIUM } from './paths';

export interface BrowserSession {
  context: BrowserContext;
  page: Page;
  /** Switches the whole browser between online and offline, as pulling the cable would. */
  setOnline(online: boolean): Promise<void>;
  close(): Promise<void>;
}

export async function openBrowser(cloud: CloudStandIn): Promise<BrowserSession> {
  const userDataDir = mkdtempSync(path.join(tmpdir(), 'kx-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM,
    headless: true,
    baseURL: cloud.origin,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--ignore-certificate-errors-spki-list=${cloud.spkiHash}`,
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    setOnline: (online) => context.setOffline(!online),
    close: async () => {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}
