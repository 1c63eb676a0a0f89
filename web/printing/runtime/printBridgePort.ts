/**
 * Outside the desktop shell, raw jobs go to the Print Bridge on this PC. The bridge client
 * plugs in here; until one is registered the bridge counts as not connected.
 */
import type { DesktopPrinter } from './desktopPrint';

export interface PrintBridgeRawJob {
  printerName: string | null;
  host: string | null;
  port: number;
  dataBase64: string;
}

export interface PrintBridgeClient {
  /** Whether the bridge answers; `force` skips any cached answer. */
  isConnected(force?: boolean): Promise<boolean>;
  listPrinters(): Promise<DesktopPrinter[]>;
  printRaw(job: PrintBridgeRawJob): Promise<void>;
}

let client: PrintBridgeClient | null = null;

export function registerPrintBridgeClient(next: PrintBridgeClient | null): void {
  client = next;
}

export function printBridgeClient(): PrintBridgeClient | null {
  return client;
}

export async function isPrintBridgeConnected(force = false): Promise<boolean> {
  if (!client) return false;
  try {
    return await client.isConnected(force);
  } catch {
    return false;
  }
}
