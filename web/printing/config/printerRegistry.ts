import { isLabelPrinterConfigured } from './printModes';
import type { LabelLanguage, PrintMode, PrinterConnection } from './directPrinterConfig';
import {
  readDevicePrinterIds,
  readPrinterDpiCalibration,
  resolveDirectPrinterConfig,
  type PrinterKind,
} from './devicePrinterStorage';

export type PrinterLanguage = 'escpos' | 'zpl' | 'tspl' | 'fgl';

export interface PrinterCapabilities {
  supportsRaster: boolean;
  dpi: number;
  maxWidthDots: number;
  languages: PrinterLanguage[];
}

/** Everything a job needs to reach one printer of this device. */
export interface PrinterProfile {
  kind: PrinterKind;
  mode: PrintMode;
  connection: PrinterConnection;
  printerName?: string;
  host?: string;
  port: number;
  language?: LabelLanguage;
  capabilities: PrinterCapabilities;
}

/** A label is 50 mm wide; a card is CR80, 85.6 mm. */
const LABEL_WIDTH_MM = 50;
const CARD_WIDTH_MM = 85.6;
const MM_PER_INCH = 25.4;

function dotsAcross(dpi: number, mm: number): number {
  return Math.round((dpi / MM_PER_INCH) * mm);
}

function withOptional(profile: PrinterProfile, printerName: string | undefined, host: string | undefined): PrinterProfile {
  if (printerName) profile.printerName = printerName;
  if (host) profile.host = host;
  return profile;
}

function resolve(kind: PrinterKind, orgSettings: unknown): PrinterProfile {
  const config = resolveDirectPrinterConfig(orgSettings);
  const ids = readDevicePrinterIds();
  const dpi = readPrinterDpiCalibration();
  if (kind === 'receipt') {
    const side = config.receipt;
    const profile: PrinterProfile = {
      kind,
      mode: side.mode,
      connection: side.connection,
      port: side.port,
      capabilities: {
        supportsRaster: true,
        dpi: dpi.receipt,
        maxWidthDots: side.receiptPaperWidth === '58mm' ? 384 : 560,
        languages: ['escpos'],
      },
    };
    return withOptional(profile, ids.receipt ?? side.printerName, side.host);
  }
  const side = config.label;
  const base = { mode: side.mode, connection: side.connection, port: side.port };
  if (kind === 'label') {
    const profile: PrinterProfile = {
      kind,
      ...base,
      language: side.language,
      capabilities: {
        supportsRaster: false,
        dpi: dpi.label,
        maxWidthDots: dotsAcross(dpi.label, LABEL_WIDTH_MM),
        languages: [side.language === 'ZPL' ? 'zpl' : 'tspl'],
      },
    };
    return withOptional(profile, ids.label ?? side.printerName, side.host);
  }
  const profile: PrinterProfile = {
    kind,
    ...base,
    capabilities: { supportsRaster: false, dpi: dpi.label, maxWidthDots: dotsAcross(dpi.label, CARD_WIDTH_MM), languages: ['fgl'] },
  };
  // A card printer is never the label printer: only this device's own choice names it.
  return withOptional(profile, ids.card, side.host);
}

/** Turns the shop's settings and this device's choices into the profile of one printer. */
export const printerRegistry = {
  resolve,
  isLabelDirectConfigured(orgSettings: unknown): boolean {
    return isLabelPrinterConfigured(resolve('label', orgSettings));
  },
};
