import type { InvoicePaperSize } from '@/counter/settings';
import type { LabelPrinterConfig, PrintMode, ReceiptPaperWidth, ReceiptPrinterConfig } from './directPrinterConfig';

export type ResolvedPrintMode = 'direct' | 'browser';

/** Browser mode always prints through the dialog; otherwise direct when a transport is there. */
export function resolvePrintMode(mode: PrintMode, transportOk: boolean): ResolvedPrintMode {
  if (mode === 'browser') return 'browser';
  return transportOk ? 'direct' : 'browser';
}

export function isThermalPaper(paper: unknown): paper is ReceiptPaperWidth {
  return paper === '58mm' || paper === '80mm';
}

/** The roll a receipt prints on: the printer's roll width, else the first thermal paper, else 80 mm. */
export function resolveReceiptThermalPaper(
  paper: InvoicePaperSize | string | null | undefined,
  fallbackPaper: InvoicePaperSize | string | null | undefined,
  receiptConfig: Pick<ReceiptPrinterConfig, 'receiptPaperWidth'> | null | undefined,
): ReceiptPaperWidth {
  if (receiptConfig?.receiptPaperWidth) return receiptConfig.receiptPaperWidth;
  if (isThermalPaper(paper)) return paper;
  if (isThermalPaper(fallbackPaper)) return fallbackPaper;
  return '80mm';
}

type LabelSettings = Pick<LabelPrinterConfig, 'mode' | 'connection' | 'printerName' | 'host'>;

/** A network label printer needs its address; a Windows one its name; Bluetooth needs nothing here. */
export function isLabelPrinterConfigured(labelSettings: Pick<LabelPrinterConfig, 'connection' | 'printerName' | 'host'>): boolean {
  if (labelSettings.connection === 'network') return Boolean(labelSettings.host?.trim());
  if (labelSettings.connection === 'bluetooth') return true;
  return Boolean(labelSettings.printerName?.trim());
}

export function labelDirectPrintBlocked(labelSettings: LabelSettings, transportOk: boolean, nativeShell: boolean): boolean {
  return labelSettings.mode === 'direct' && !transportOk && !nativeShell;
}

export function shouldPrintLabelsViaBrowser(labelSettings: LabelSettings, transportOk: boolean, nativeShell: boolean): boolean {
  if (labelSettings.mode === 'browser') return true;
  return !(labelSettings.mode === 'direct' || transportOk || nativeShell || isLabelPrinterConfigured(labelSettings));
}

export function labelPrintAllowsBrowserFallback(labelSettings: LabelSettings, nativeShell: boolean): boolean {
  return labelSettings.mode === 'auto' && !nativeShell && !isLabelPrinterConfigured(labelSettings);
}

export const LABEL_NO_BRIDGE_MESSAGE =
  'Direct label printing is not available. Use the Kalvendrix Windows app or complete Direct printers setup in Invoice settings.';
