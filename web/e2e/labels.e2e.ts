// Printing from an ordinary browser through the Print Bridge: the bridge program on loopback
// port 9101, the public setup page without sign-in, and Direct printers connecting to it and
// sending the test receipt to a network printer (a listener of this test) whose bytes are read
// back. The bridge is told that the listener's port is a printer port.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { createServer, type AddressInfo, type Server } from 'node:net';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { decodeEscPos } from '../printing/escpos/decodeEscPos.testkit';
import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';
import { BUILD_DIR } from './harness/paths';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const BRIDGE_PORT = 9101;
const BRIDGE = path.join(BUILD_DIR, 'print-bridge', 'print-bridge');

let cloud: CloudStandIn;
let browser: BrowserSession;
let printer: Server;
let printerPort = 0;
let bridge: ChildProcess | null = null;

async function photograph(page: Page, name: string): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

/** Starts the bridge program and waits for its listening line; a taken port fails the suite clearly. */
function startBridge(): Promise<void> {
  return new Promise((resolve, reject) => {
    const child = spawn(BRIDGE, [], {
      env: {
        ...process.env,
        PRINT_BRIDGE_PORT: String(BRIDGE_PORT),
        PRINT_BRIDGE_HOSTING_ORIGIN: cloud.origin,
        PRINT_BRIDGE_PRINTER_PORTS: String(printerPort),
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    const timer = setTimeout(() => reject(new Error(`print-bridge did not start: ${output}`)), 10_000);
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes(`Dravelle print bridge listening on http://127.0.0.1:${BRIDGE_PORT}`)) {
        clearTimeout(timer);
        bridge = child;
        resolve();
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`print-bridge ended (${code}); is port ${BRIDGE_PORT} taken? ${output}`));
    });
  });
}

async function stopBridge(): Promise<void> {
  const child = bridge;
  bridge = null;
  if (!child || child.exitCode !== null) return;
  await new Promise<void>((resolve) => {
    child.removeAllListeners('exit');
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

function nextJob(): Promise<Buffer> {
  return new Promise((resolve) => {
    printer.once('connection', (socket) => {
      const chunks: Buffer[] = [];
      socket.on('data', (chunk) => chunks.push(chunk));
      socket.on('end', () => resolve(Buffer.concat(chunks)));
    });
  });
}

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  printer = createServer();
  await new Promise<void>((resolve) => printer.listen(0, '127.0.0.1', resolve));
  printerPort = (printer.address() as AddressInfo).port;
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  await startBridge();
});

afterAll(async () => {
  await stopBridge();
  await browser?.close();
  await cloud?.stop();
  printer?.close();
});

describe('printing from a browser through the Print Bridge', () => {
  it('shows the public setup page connected to the bridge, without sign-in', async () => {
    const { page } = browser;
    await page.goto('/print-bridge');
    await page.getByText('WINDOWS PRINT HELPER').waitFor();
    await page.getByRole('heading', { name: 'Dravelle Print Bridge' }).waitFor();
    await page.getByText('Print bridge connected').waitFor({ timeout: 20_000 });
    expect(await page.getByTestId('official-link').textContent()).toBe(`${cloud.origin}/print-bridge`);
    const steps = await page.getByTestId('print-bridge-steps').locator('li').allTextContents();
    expect(steps).toHaveLength(4);
    expect(steps[0]).toBe('Best: install the Kalvendrix Windows app — printing is built in.');
    expect(steps[2]).toBe('Stay on this PC (not a phone). Click Connect printers and allow local network access if Chrome asks.');
    expect(steps[3]).toBe('Open Invoice settings → Direct printers → Test receipt.');
    await photograph(page, 'print-bridge-page');
    // The download link leads to the launcher the stand-in serves.
    const href = await page.getByRole('link', { name: 'Download Print Bridge' }).getAttribute('href');
    expect(href).toBe('/downloads/dravelle-print-bridge.vbs');
    const launcher = await pageFetch(page, href!);
    expect(launcher.ok && launcher.status).toBe(200);
    expect(launcher.ok && launcher.text).toContain('Print Bridge is running in the background.');
  });

  it('connects Direct printers to the bridge and sends the test receipt to a network printer', async () => {
    const { page } = browser;
    await stopBridge();
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);
    await page.goto('/shop/b/_/invoices/settings/');
    // The owner's settings open on the shop's details; the printers live under "Printing".
    const printingTab = page.getByRole('tab', { name: /^Print(ing)?$/ });
    await printingTab.first().click({ timeout: 30_000 });
    const card = page.getByTestId('direct-printers-card');
    await card.waitFor({ timeout: 30_000 });
    const connect = card.getByTestId('connect-printers');
    await connect.waitFor({ timeout: 20_000 });
    await card.scrollIntoViewIfNeeded();
    await photograph(page, 'direct-printers-setup-required');

    await startBridge();
    await connect.click();
    await card.getByTestId('print-setup-panel').getByText('Print bridge connected').waitFor({ timeout: 20_000 });
    expect(await card.getByTestId('direct-print-status').textContent()).toBe('Print bridge connected');
    await card.getByTestId('receipt-connection').selectOption('network');
    await card.getByTestId('receipt-host').fill('127.0.0.1');
    await card.getByTestId('receipt-port').fill(String(printerPort));
    const job = nextJob();
    await card.getByTestId('test-receipt').click();
    const bytes = await job;
    const decoded = decodeEscPos(new Uint8Array(bytes));
    const text = decoded.lines.map((line) => line.text.trim());
    expect(text).toEqual(expect.arrayContaining(['Sharma Stores', 'TEST RECEIPT']));
    expect(text.some((line) => /^TOTAL\s+Rs\.35\.00$/.test(line))).toBe(true);
    expect(decoded.cuts).toHaveLength(1);
    await page.getByText('Test receipt sent').waitFor();
    await card.getByTestId('print-setup-panel').scrollIntoViewIfNeeded();
    await photograph(page, 'direct-printers-bridge-connected');
  });
});
