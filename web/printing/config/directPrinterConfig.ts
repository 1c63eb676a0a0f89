import { findShopSettingsBlock, isSettingsRecord, ownValue, type SettingsRecord } from '@/counter/settings';

export const PRINT_MODES = ['auto', 'direct', 'browser'] as const;
export type PrintMode = (typeof PRINT_MODES)[number];

export const PRINTER_CONNECTIONS = ['windows_spooler', 'network', 'bluetooth'] as const;
export type PrinterConnection = (typeof PRINTER_CONNECTIONS)[number];

export const LABEL_LANGUAGES = ['TSPL', 'ZPL'] as const;
export type LabelLanguage = (typeof LABEL_LANGUAGES)[number];

export const RECEIPT_PAPER_WIDTHS = ['58mm', '80mm'] as const;
export type ReceiptPaperWidth = (typeof RECEIPT_PAPER_WIDTHS)[number];

export const DEFAULT_PRINTER_PORT = 9100;

export interface ReceiptPrinterConfig {
  mode: PrintMode;
  connection: PrinterConnection;
  printerName?: string;
  host?: string;
  port: number;
  autoCut: boolean;
  openCashDrawer: boolean;
  browserWhenQr: boolean;
  matchPreview: boolean;
  /** Absent: the roll is as wide as the invoice paper setting. */
  receiptPaperWidth?: ReceiptPaperWidth;
  nativePaymentQr: boolean;
}

export interface LabelPrinterConfig {
  mode: PrintMode;
  language: LabelLanguage;
  connection: PrinterConnection;
  printerName?: string;
  host?: string;
  port: number;
}

/** The shop's printers: one receipt printer and one label printer (card printers use the label side). */
export interface DirectPrinterConfig {
  receipt: ReceiptPrinterConfig;
  label: LabelPrinterConfig;
}

export const DEFAULT_RECEIPT_PRINTER_CONFIG: Readonly<ReceiptPrinterConfig> = Object.freeze({
  mode: 'auto',
  connection: 'windows_spooler',
  port: DEFAULT_PRINTER_PORT,
  autoCut: true,
  openCashDrawer: false,
  browserWhenQr: false,
  matchPreview: true,
  nativePaymentQr: false,
});

export const DEFAULT_LABEL_PRINTER_CONFIG: Readonly<LabelPrinterConfig> = Object.freeze({
  mode: 'auto',
  language: 'TSPL',
  connection: 'windows_spooler',
  port: DEFAULT_PRINTER_PORT,
});

export const DEFAULT_DIRECT_PRINTER_CONFIG: Readonly<DirectPrinterConfig> = Object.freeze({
  receipt: DEFAULT_RECEIPT_PRINTER_CONFIG,
  label: DEFAULT_LABEL_PRINTER_CONFIG,
});

function choice<T extends string>(value: unknown, choices: readonly T[], fallback: T): T {
  return typeof value === 'string' && (choices as readonly string[]).includes(value) ? (value as T) : fallback;
}

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

function trimmed(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const text = value.trim();
  return text ? text : undefined;
}

/** A TCP port: a number in 1..65535 keeps its integer part; anything else is the default port. */
export function parsePrinterPort(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < 1 || value > 65535) return DEFAULT_PRINTER_PORT;
  return Math.trunc(value);
}

function withOptionalTexts<T extends object>(target: T, texts: Record<string, string | undefined>): T {
  for (const [key, text] of Object.entries(texts)) if (text !== undefined) (target as SettingsRecord)[key] = text;
  return target;
}

function parseReceiptSide(value: unknown): ReceiptPrinterConfig {
  const side = isSettingsRecord(value) ? value : {};
  const field = (key: string) => ownValue(side, key);
  const defaults = DEFAULT_RECEIPT_PRINTER_CONFIG;
  const config: ReceiptPrinterConfig = {
    mode: choice(field('mode'), PRINT_MODES, defaults.mode),
    connection: choice(field('connection'), PRINTER_CONNECTIONS, defaults.connection),
    port: parsePrinterPort(field('port')),
    autoCut: flag(field('autoCut'), defaults.autoCut),
    openCashDrawer: flag(field('openCashDrawer'), defaults.openCashDrawer),
    browserWhenQr: flag(field('browserWhenQr'), defaults.browserWhenQr),
    matchPreview: flag(field('matchPreview'), defaults.matchPreview),
    nativePaymentQr: flag(field('nativePaymentQr'), defaults.nativePaymentQr),
  };
  const width = field('receiptPaperWidth');
  if (typeof width === 'string' && (RECEIPT_PAPER_WIDTHS as readonly string[]).includes(width)) {
    config.receiptPaperWidth = width as ReceiptPaperWidth;
  }
  return withOptionalTexts(config, { printerName: trimmed(field('printerName')), host: trimmed(field('host')) });
}

function parseLabelSide(value: unknown): LabelPrinterConfig {
  const side = isSettingsRecord(value) ? value : {};
  const field = (key: string) => ownValue(side, key);
  const defaults = DEFAULT_LABEL_PRINTER_CONFIG;
  const config: LabelPrinterConfig = {
    mode: choice(field('mode'), PRINT_MODES, defaults.mode),
    language: choice(field('language'), LABEL_LANGUAGES, defaults.language),
    connection: choice(field('connection'), PRINTER_CONNECTIONS, defaults.connection),
    port: parsePrinterPort(field('port')),
  };
  return withOptionalTexts(config, { printerName: trimmed(field('printerName')), host: trimmed(field('host')) });
}

/** Whether a value is a printers record in its own right: both sides are objects. */
export function isDirectPrinterRecord(value: unknown): value is SettingsRecord {
  return isSettingsRecord(value) && isSettingsRecord(ownValue(value, 'receipt')) && isSettingsRecord(ownValue(value, 'label'));
}

/**
 * The printer configuration of a printers record, or of the `printers` record in an
 * organisation's shop settings. Every field outside its range takes its default; a side that is
 * missing takes that side's defaults; anything else gives the defaults.
 */
export function parseDirectPrinterConfig(input: unknown): DirectPrinterConfig {
  const record = isDirectPrinterRecord(input) ? input : ownValue(findShopSettingsBlock(input), 'printers');
  const printers = isSettingsRecord(record) ? record : {};
  return { receipt: parseReceiptSide(ownValue(printers, 'receipt')), label: parseLabelSide(ownValue(printers, 'label')) };
}

/**
 * The base configuration with changes laid over it side by side: a side present in the override
 * is the base side with the override's fields over it; a side it leaves out stays as in the base.
 */
export function mergeDirectPrinterConfig(base: unknown, override: unknown): DirectPrinterConfig {
  const stored = asRecord(base);
  const current = { receipt: parseReceiptSide(ownValue(stored, 'receipt')), label: parseLabelSide(ownValue(stored, 'label')) };
  const changes = asRecord(override);
  const overlay = (key: 'receipt' | 'label') => {
    const change = ownValue(changes, key);
    return isSettingsRecord(change) ? { ...current[key], ...change } : current[key];
  };
  return { receipt: parseReceiptSide(overlay('receipt')), label: parseLabelSide(overlay('label')) };
}

function asRecord(value: unknown): SettingsRecord {
  return isSettingsRecord(value) ? value : {};
}
