/** Raw bytes to a resolved printer profile, once or once per copy. */
import { printLabelRaw, printReceiptRaw, type RawPrinterSettings } from './transport';

export type PrinterKind = 'receipt' | 'label' | 'card';

/** What a resolved printer profile offers a raw job. */
export interface RawPrintProfile extends RawPrinterSettings {
  kind?: PrinterKind;
  mode?: string;
  language?: string;
}

export async function dispatchRawPrint(profile: RawPrintProfile, bytes: Uint8Array, kind: string): Promise<void> {
  const settings: RawPrinterSettings & { mode?: string; language: string } = {
    mode: profile.mode,
    connection: profile.connection,
    printerName: profile.printerName,
    host: profile.host,
    port: profile.port,
    language: profile.language ?? 'TSPL',
  };
  if (kind === 'receipt') await printReceiptRaw(settings, bytes);
  else await printLabelRaw(settings, bytes);
}

/** The same bytes `copies` times (at least once), one after another. */
export async function dispatchRawPrintCopies(profile: RawPrintProfile, bytes: Uint8Array, copies: number, kind: string): Promise<number> {
  const count = Math.max(1, Math.floor(copies) || 1);
  for (let i = 0; i < count; i += 1) await dispatchRawPrint(profile, bytes, kind);
  return count;
}
