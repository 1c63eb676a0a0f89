/**
 * Sends raw printer bytes for a receipt or label printer's settings over whatever can reach
 * it: the desktop shell's commands, else the Print Bridge.
 */
import { isDesktopShellRuntime } from '@/foundation/shell';
import { bytesToBase64 } from './base64';
import { canUseDesktopPrint, desktopPrintRaw, listDesktopPrinters, type DesktopPrinter } from './desktopPrint';
import { isPrintBridgeConnected, printBridgeClient } from './printBridgePort';
import { DIRECT_PRINT_MESSAGES, DirectPrintError } from './printErrors';
import { requirePrinterAddress } from './printerHost';
import { DEFAULT_PRINTER_PORT, type PrinterConnection } from '../config';

/** The part of a printer's settings a raw job needs. */
export interface RawPrinterSettings {
  connection?: PrinterConnection | string;
  printerName?: string | null;
  host?: string | null;
  port?: number | null;
}

export const DEFAULT_PRINTER_CACHE_MS = 60_000;

let defaultPrinter: { at: number; name: string } | null = null;

function defaultOf(printers: DesktopPrinter[]): string | null {
  return printers.find((p) => p.is_default)?.name ?? null;
}

async function findDefaultPrinter(desktopOk: boolean): Promise<string | null> {
  if (defaultPrinter && Date.now() - defaultPrinter.at < DEFAULT_PRINTER_CACHE_MS) return defaultPrinter.name;
  let name: string | null = null;
  if (desktopOk) {
    name = defaultOf(await listDesktopPrinters());
  } else if (!isDesktopShellRuntime() && (await isPrintBridgeConnected())) {
    name = defaultOf((await printBridgeClient()?.listPrinters()) ?? []);
  }
  if (name) defaultPrinter = { at: Date.now(), name };
  return name;
}

async function sendRaw(settings: RawPrinterSettings, bytes: Uint8Array): Promise<void> {
  const connection = settings.connection ?? 'windows_spooler';
  let printerName = (settings.printerName ?? '').trim();
  const host = (settings.host ?? '').trim();
  const desktopOk = await canUseDesktopPrint();
  if (connection === 'windows_spooler' && !printerName && !host) {
    printerName = (await findDefaultPrinter(desktopOk)) ?? '';
    if (!printerName) throw new DirectPrintError('no_printer', DIRECT_PRINT_MESSAGES.noDefaultPrinter);
  }
  const port = settings.port && settings.port > 0 ? settings.port : DEFAULT_PRINTER_PORT;
  if (connection === 'bluetooth') throw new DirectPrintError('no_android_print', DIRECT_PRINT_MESSAGES.bluetooth);
  const address = host ? requirePrinterAddress(host) : '';
  if (desktopOk) {
    await desktopPrintRaw(printerName, address, port, bytes);
    return;
  }
  if (isDesktopShellRuntime()) throw new DirectPrintError('no_shell', DIRECT_PRINT_MESSAGES.shellWithoutPrinting);
  const bridge = printBridgeClient();
  if (!bridge || !(await isPrintBridgeConnected(true))) throw new DirectPrintError('no_bridge', DIRECT_PRINT_MESSAGES.noBridge);
  await bridge.printRaw({ printerName: printerName || null, host: address || null, port, dataBase64: bytesToBase64(bytes) });
}

export function printReceiptRaw(settings: RawPrinterSettings, bytes: Uint8Array): Promise<void> {
  return sendRaw(settings, bytes);
}

export function printLabelRaw(settings: RawPrinterSettings, bytes: Uint8Array): Promise<void> {
  return sendRaw(settings, bytes);
}

/** Desktop printing works here, or (outside the desktop shell) the Print Bridge answers. */
export async function isAnyDirectPrintTransportAvailable(): Promise<boolean> {
  if (await canUseDesktopPrint()) return true;
  if (isDesktopShellRuntime()) return false;
  return isPrintBridgeConnected();
}

/** Forgets the cached default printer; for tests. */
export function resetDefaultPrinterCache(): void {
  defaultPrinter = null;
}
