/**
 * The desktop shell's printing commands as the pages use them: the printer list (cached and
 * shared), raw bytes to a queue or a network address, and a PDF printed without a dialog.
 */
import { DESKTOP_COMMAND_TIMEOUT_MS, desktopInvoke, getDesktopInvoke, isDesktopShellRuntime } from '@/foundation/shell';
import { bytesToBase64 } from './base64';
import { DIRECT_PRINT_MESSAGES, DirectPrintError } from './printErrors';
import { requirePrinterAddress } from './printerHost';

export interface DesktopPrinter {
  name: string;
  is_default: boolean;
}

export const PRINTER_LIST_CACHE_MS = 60_000;
const RAW_PRINT_TIMEOUT_MS = 30_000;

let listCache: { at: number; printers: DesktopPrinter[] } | null = null;
let listInFlight: Promise<DesktopPrinter[]> | null = null;

function readPrinters(answer: unknown): DesktopPrinter[] {
  if (answer === null || answer === undefined || answer === '') return [];
  if (!Array.isArray(answer)) throw new Error('Printer list is not a list');
  return answer.flatMap((entry: unknown) => {
    if (!entry || typeof entry !== 'object') return [];
    const { name, is_default } = entry as { name?: unknown; is_default?: unknown };
    if (typeof name !== 'string' || !name.trim()) return [];
    return [{ name: name.trim(), is_default: is_default === true }];
  });
}

/** The shell's printers; kept for a minute unless `force`, and one request serves concurrent callers. */
export async function listDesktopPrinters(force = false): Promise<DesktopPrinter[]> {
  if (!force && listCache && Date.now() - listCache.at < PRINTER_LIST_CACHE_MS) return listCache.printers;
  if (listInFlight) return listInFlight;
  const request = desktopInvoke('list_printers', {}, DESKTOP_COMMAND_TIMEOUT_MS.list_printers)
    .then((answer) => {
      const printers = readPrinters(answer);
      listCache = { at: Date.now(), printers };
      return printers;
    })
    .finally(() => {
      listInFlight = null;
    });
  listInFlight = request;
  return request;
}

/** Inside the desktop shell, with its bridge, and its printer list answers. */
export async function canUseDesktopPrint(): Promise<boolean> {
  if (!isDesktopShellRuntime() || !getDesktopInvoke()) return false;
  try {
    await listDesktopPrinters();
    return true;
  } catch {
    return false;
  }
}

/**
 * Raw bytes to a network printer when a host is given (whatever the connection kind), else to
 * the named queue. A completed command is a printed job.
 */
export async function desktopPrintRaw(
  printerName: string | null | undefined,
  host: string | null | undefined,
  port: number,
  bytes: Uint8Array,
): Promise<void> {
  if (!getDesktopInvoke()) throw new DirectPrintError('no_shell', DIRECT_PRINT_MESSAGES.desktopUnavailable);
  const hostText = (host ?? '').trim();
  const name = (printerName ?? '').trim();
  if (hostText) {
    const address = requirePrinterAddress(hostText);
    await desktopInvoke('print_raw_tcp', { dataBase64: bytesToBase64(bytes), host: address, port }, RAW_PRINT_TIMEOUT_MS);
    return;
  }
  if (!name) throw new DirectPrintError('no_printer', DIRECT_PRINT_MESSAGES.spoolerWithoutPrinter);
  await desktopInvoke('print_raw_spooler', { dataBase64: bytesToBase64(bytes), printerName: name }, RAW_PRINT_TIMEOUT_MS);
}

export function canUseDesktopPdfPrint(): boolean {
  return getDesktopInvoke() !== null;
}

async function pdfBytes(pdf: Blob | Uint8Array): Promise<Uint8Array> {
  return pdf instanceof Uint8Array ? pdf : new Uint8Array(await pdf.arrayBuffer());
}

/**
 * Prints a PDF without a dialog, `copies` times (at least once) from one encoding of it;
 * answers how many were sent.
 */
export async function desktopPrintPdfSilent(
  printerName: string | null | undefined,
  pdf: Blob | Uint8Array,
  copies = 1,
): Promise<number> {
  if (!getDesktopInvoke()) throw new DirectPrintError('no_shell', DIRECT_PRINT_MESSAGES.pdfUnavailable);
  const pdfBase64 = bytesToBase64(await pdfBytes(pdf));
  const name = (printerName ?? '').trim() || null;
  const count = Math.max(1, Math.floor(copies) || 1);
  for (let i = 0; i < count; i += 1) {
    await desktopInvoke('print_pdf_silent', { printerName: name, pdfBase64 }, DESKTOP_COMMAND_TIMEOUT_MS.print_pdf_silent);
  }
  return count;
}

/** Forgets the cached printer list; for tests. */
export function resetDesktopPrinterCache(): void {
  listCache = null;
  listInFlight = null;
}
