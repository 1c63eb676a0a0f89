/**
 * The page side of the Print Bridge: a small HTTP service on this PC's loopback address that
 * prints raw bytes for the web application opened in an ordinary browser. Inside the desktop
 * shell the shell's own print commands serve and the bridge is never asked.
 */
import { isDesktopShellRuntime } from '@/foundation/shell';
import type { DesktopPrinter } from '../runtime/desktopPrint';
import { registerPrintBridgeClient, type PrintBridgeRawJob } from '../runtime/printBridgePort';

export const DEFAULT_PRINT_BRIDGE_URL = 'http://127.0.0.1:9101';
export const PRINT_BRIDGE_POSITIVE_CACHE_MS = 15_000;
export const PRINT_BRIDGE_NEGATIVE_CACHE_MS = 2_000;
const HEALTH_TIMEOUT_MS = 8_000;
const PRINTERS_TIMEOUT_MS = 5_000;
const PRINT_TIMEOUT_MS = 30_000;
const LONGEST_ERROR_TEXT = 200;

const configuredUrl = (process.env.NEXT_PUBLIC_PRINT_BRIDGE_URL ?? '').trim();

/** The bridge's base address, a build setting. */
export function printBridgeUrl(): string {
  return (configuredUrl || DEFAULT_PRINT_BRIDGE_URL).replace(/\/+$/, '');
}

export interface BridgePrinter {
  name: string;
  isDefault: boolean;
}

let cache: { time: number; value: boolean } | null = null;

/** Forgets the cached availability; for tests. */
export function resetPrintBridgeCache(): void {
  cache = null;
}

type BridgeInit = RequestInit & { targetAddressSpace?: string };

/**
 * One request to the bridge: cross-origin, no cookies, no cache, marked for the local address
 * space (Chromium asks the user before a public page may reach this PC). A browser that fails
 * the marked request at the network level gets it once more unmarked.
 */
async function bridgeFetch(path: string, init: RequestInit, timeoutMs: number): Promise<Response> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  const base: BridgeInit = { ...init, mode: 'cors', credentials: 'omit', cache: 'no-store', signal: controller.signal };
  const url = `${printBridgeUrl()}${path}`;
  try {
    try {
      return await fetch(url, { ...base, targetAddressSpace: 'local' } as BridgeInit);
    } catch (error) {
      if (controller.signal.aborted || !(error instanceof TypeError)) throw error;
      return await fetch(url, base);
    }
  } finally {
    clearTimeout(timer);
  }
}

/** The user's text for an unsuccessful answer. */
export async function bridgeFailureText(response: Response): Promise<string> {
  const generic = `Print bridge failed (${response.status})`;
  const text = (await response.text().catch(() => '')).trim();
  if (!text) return generic;
  try {
    const body = JSON.parse(text) as { error?: unknown };
    if (body && typeof body.error === 'string' && body.error.trim()) return body.error.trim();
  } catch {
    // Not JSON: the text itself, when short.
  }
  return text.length > LONGEST_ERROR_TEXT ? generic : text;
}

async function requestLocalNetworkPermission(): Promise<void> {
  try {
    await navigator.permissions?.query({ name: 'local-network-access' as PermissionName });
  } catch {
    // Browsers without this permission simply go on to the request.
  }
}

export async function isPrintBridgeAvailable(force = false): Promise<boolean> {
  if (isDesktopShellRuntime()) {
    cache = { time: Date.now(), value: false };
    return false;
  }
  const now = Date.now();
  if (!force && cache && now - cache.time < (cache.value ? PRINT_BRIDGE_POSITIVE_CACHE_MS : PRINT_BRIDGE_NEGATIVE_CACHE_MS)) {
    return cache.value;
  }
  if (force) await requestLocalNetworkPermission();
  let value = false;
  try {
    value = (await bridgeFetch('/health', { method: 'GET' }, HEALTH_TIMEOUT_MS)).ok;
  } catch {
    value = false;
  }
  cache = { time: Date.now(), value };
  return value;
}

export async function listBridgePrinters(): Promise<BridgePrinter[]> {
  const response = await bridgeFetch('/printers', { method: 'GET' }, PRINTERS_TIMEOUT_MS);
  if (!response.ok) throw new Error(await bridgeFailureText(response));
  const body = (await response.json()) as { printers?: unknown };
  if (!Array.isArray(body?.printers)) return [];
  return body.printers.flatMap((entry: unknown) => {
    const record = entry && typeof entry === 'object' ? (entry as Record<string, unknown>) : {};
    return typeof record.name === 'string' && record.name ? [{ name: record.name, isDefault: record.isDefault === true }] : [];
  });
}

export async function bridgePrintRaw(job: { printerName?: string | null; host?: string | null; port?: number | null; dataBase64: string }): Promise<void> {
  const response = await bridgeFetch(
    '/print/raw',
    { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(job) },
    PRINT_TIMEOUT_MS,
  );
  if (!response.ok) throw new Error(await bridgeFailureText(response));
}

/** The print runtime reaches the bridge through its port. */
export function registerStandardPrintBridge(): void {
  registerPrintBridgeClient({
    isConnected: (force) => isPrintBridgeAvailable(force),
    listPrinters: async (): Promise<DesktopPrinter[]> =>
      (await listBridgePrinters()).map((printer) => ({ name: printer.name, is_default: printer.isDefault })),
    printRaw: (job: PrintBridgeRawJob) => bridgePrintRaw(job),
  });
}
