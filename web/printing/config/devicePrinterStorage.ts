import { readStored, writeStored } from '@/foundation/api/pageStorage';
import { isSettingsRecord, ownValue } from '@/counter/settings';
import { isDirectPrinterRecord, parseDirectPrinterConfig, type DirectPrinterConfig } from './directPrinterConfig';

/** This device's own copy of the printer settings; when stored it wins over the organisation's. */
export const LOCAL_DIRECT_PRINTER_CONFIG_KEY = 'dravelle.printer.directConfig';
/** The printers chosen on this device, by job kind: printer names differ from PC to PC. */
export const DEVICE_PRINTER_IDS_KEY = 'dravelle.print.devicePrinterIds';
/** Dots per inch measured for this device's printers. */
export const PRINTER_DPI_CALIBRATION_KEY = 'dravelle.print.dpiCalibration';

export const DEFAULT_PRINTER_DPI = 203;

export type PrinterKind = 'receipt' | 'label' | 'card';

export type DevicePrinterIds = Partial<Record<PrinterKind, string>>;

export interface PrinterDpiCalibration {
  receipt: number;
  label: number;
}

function readJson(key: string): unknown {
  const text = readStored(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The device's printer record, or null when none is stored or it is unreadable or one-sided. */
export function readLocalDirectPrinterConfig(): DirectPrinterConfig | null {
  const stored = readJson(LOCAL_DIRECT_PRINTER_CONFIG_KEY);
  return isDirectPrinterRecord(stored) ? parseDirectPrinterConfig(stored) : null;
}

export function persistLocalDirectPrinterConfig(config: DirectPrinterConfig): void {
  writeStored(LOCAL_DIRECT_PRINTER_CONFIG_KEY, JSON.stringify(parseDirectPrinterConfig(config)));
}

/**
 * The configuration this device prints with: its own stored record when there is one (it carries
 * every field, so it is used whole: a field it leaves out is not taken from the organisation),
 * else the organisation's record.
 */
export function resolveDirectPrinterConfig(orgSettings: unknown): DirectPrinterConfig {
  return readLocalDirectPrinterConfig() ?? parseDirectPrinterConfig(orgSettings);
}

const PRINTER_KINDS: readonly PrinterKind[] = ['receipt', 'label', 'card'];

export function readDevicePrinterIds(): DevicePrinterIds {
  const stored = readJson(DEVICE_PRINTER_IDS_KEY);
  if (!isSettingsRecord(stored)) return {};
  const ids: DevicePrinterIds = {};
  for (const kind of PRINTER_KINDS) {
    const value = ownValue(stored, kind);
    if (typeof value === 'string' && value.trim()) ids[kind] = value.trim();
  }
  return ids;
}

export function persistDevicePrinterIds(ids: DevicePrinterIds): void {
  const clean: DevicePrinterIds = {};
  for (const kind of PRINTER_KINDS) {
    const value = ids[kind]?.trim();
    if (value) clean[kind] = value;
  }
  writeStored(DEVICE_PRINTER_IDS_KEY, JSON.stringify(clean));
}

function readDpi(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : DEFAULT_PRINTER_DPI;
}

export function readPrinterDpiCalibration(): PrinterDpiCalibration {
  const stored = readJson(PRINTER_DPI_CALIBRATION_KEY);
  const record = isSettingsRecord(stored) ? stored : {};
  return { receipt: readDpi(ownValue(record, 'receipt')), label: readDpi(ownValue(record, 'label')) };
}
