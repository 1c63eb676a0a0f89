/**
 * Reads a receipt byte stream back into what the printer would do: text lines with their
 * bold and alignment, GS v 0 rasters, barcodes, QR codes, cuts and drawer pulses. Rasters
 * can be written as PNG files to look at or to scan.
 */
import { PNG } from 'pngjs';

export interface DecodedText { kind: 'text'; text: string; bold: boolean; align: number }
export interface DecodedRaster { kind: 'raster'; mode: number; widthBytes: number; height: number; rows: Uint8Array; offset: number }
export interface DecodedBarcode {
  kind: 'barcode';
  system: number;
  /** Code 128 code set ("B", "C") when the system is Code 128. */
  codeSet: string | null;
  /** The encoded value: digits of set C pairs joined, else the characters. */
  value: string;
  bytes: number[];
  height: number;
  moduleWidth: number;
  hri: number;
  widthDots: number;
}
export interface DecodedQr { kind: 'qr'; model: number; size: number; errorCorrection: string; data: string }
export interface DecodedCut { kind: 'cut'; mode: number }
export interface DecodedPulse { kind: 'pulse'; pin: number; on: number; off: number }
export interface DecodedSetup { kind: 'area_width' | 'left_margin'; value: number }
export interface DecodedInit { kind: 'init' }

export type DecodedEvent = DecodedText | DecodedRaster | DecodedBarcode | DecodedQr | DecodedCut | DecodedPulse | DecodedSetup | DecodedInit;

export interface DecodedStream {
  events: DecodedEvent[];
  lines: DecodedText[];
  rasters: DecodedRaster[];
  barcodes: DecodedBarcode[];
  qrCodes: DecodedQr[];
  cuts: DecodedCut[];
  pulses: DecodedPulse[];
}

const EC_NAMES: Record<number, string> = { 48: 'L', 49: 'M', 50: 'Q', 51: 'H' };

function code128Modules(symbols: number): number {
  // start + symbols + check, 11 modules each, stop 13
  return 11 * (symbols + 2) + 13;
}

export function decodeEscPos(bytes: Uint8Array): DecodedStream {
  const events: DecodedEvent[] = [];
  let i = 0;
  let bold = false;
  let align = 0;
  let text = '';
  let barcodeHeight = 162;
  let moduleWidth = 3;
  let hri = 0;
  let qrModel = 50;
  let qrSize = 3;
  let qrEc = 48;
  let qrData = '';
  const need = (n: number): void => {
    if (i + n > bytes.length) throw new Error(`Stream ends inside a command at byte ${i}`);
  };
  const at = (k: number): number => bytes[i + k]!;
  while (i < bytes.length) {
    const b = bytes[i]!;
    if (b === 10) {
      events.push({ kind: 'text', text, bold, align });
      text = '';
      i += 1;
    } else if (b === 13) {
      i += 1;
    } else if (b >= 0x20 && b < 0x7f) {
      text += String.fromCharCode(b);
      i += 1;
    } else if (b === 27) {
      need(2);
      const c = at(1);
      if (c === 64) { bold = false; align = 0; events.push({ kind: 'init' }); i += 2; }
      else if (c === 77 || c === 116) { need(3); i += 3; }
      else if (c === 97) { need(3); align = at(2) % 48; i += 3; }
      else if (c === 69) { need(3); bold = (at(2) & 1) === 1; i += 3; }
      else if (c === 112) { need(5); events.push({ kind: 'pulse', pin: at(2), on: at(3), off: at(4) }); i += 5; }
      else throw new Error(`Unknown ESC ${c} at byte ${i}`);
    } else if (b === 28) {
      need(2);
      if (at(1) !== 46) throw new Error(`Unknown FS ${at(1)} at byte ${i}`);
      i += 2;
    } else if (b === 29) {
      need(2);
      const c = at(1);
      if (c === 87 || c === 76) {
        need(4);
        events.push({ kind: c === 87 ? 'area_width' : 'left_margin', value: at(2) + 256 * at(3) });
        i += 4;
      } else if (c === 86) {
        need(3);
        events.push({ kind: 'cut', mode: at(2) });
        i += at(2) >= 65 ? 4 : 3;
      } else if (c === 118) {
        need(8);
        const widthBytes = at(4) + 256 * at(5);
        const height = at(6) + 256 * at(7);
        need(8 + widthBytes * height);
        events.push({ kind: 'raster', mode: at(3), widthBytes, height, rows: bytes.slice(i + 8, i + 8 + widthBytes * height), offset: i });
        i += 8 + widthBytes * height;
      } else if (c === 104) { need(3); barcodeHeight = at(2); i += 3; }
      else if (c === 119) { need(3); moduleWidth = at(2); i += 3; }
      else if (c === 72) { need(3); hri = at(2); i += 3; }
      else if (c === 107) {
        need(3);
        const system = at(2);
        let data: number[];
        if (system <= 6) {
          let end = i + 3;
          while (end < bytes.length && bytes[end] !== 0) end += 1;
          data = Array.from(bytes.slice(i + 3, end));
          i = end + 1;
        } else {
          need(4);
          const n = at(3);
          need(4 + n);
          data = Array.from(bytes.slice(i + 4, i + 4 + n));
          i += 4 + n;
        }
        let codeSet: string | null = null;
        let value = String.fromCharCode(...data);
        let modules = system === 2 || system === 67 ? 95 : 0;
        if (system === 73) {
          codeSet = data[0] === 123 ? String.fromCharCode(data[1]!) : null;
          const payload = codeSet ? data.slice(2) : data;
          value = codeSet === 'C' ? payload.map((p) => String(p).padStart(2, '0')).join('') : String.fromCharCode(...payload);
          modules = code128Modules(payload.length);
        }
        events.push({ kind: 'barcode', system, codeSet, value, bytes: data, height: barcodeHeight, moduleWidth, hri, widthDots: modules * moduleWidth });
      } else if (c === 40) {
        need(5);
        if (at(2) !== 107) throw new Error(`Unknown GS ( ${at(2)} at byte ${i}`);
        const len = at(3) + 256 * at(4);
        need(5 + len);
        const cn = at(5);
        const fn = at(6);
        if (cn !== 49) throw new Error(`Unknown GS ( k symbol ${cn} at byte ${i}`);
        if (fn === 65) qrModel = at(7);
        else if (fn === 67) qrSize = at(7);
        else if (fn === 69) qrEc = at(7);
        else if (fn === 80) qrData = String.fromCharCode(...bytes.slice(i + 8, i + 5 + len));
        else if (fn === 81) events.push({ kind: 'qr', model: qrModel - 48, size: qrSize, errorCorrection: EC_NAMES[qrEc] ?? String(qrEc), data: qrData });
        i += 5 + len;
      } else throw new Error(`Unknown GS ${c} at byte ${i}`);
    } else {
      throw new Error(`Unexpected byte ${b} at ${i}`);
    }
  }
  if (text) events.push({ kind: 'text', text, bold, align });
  const pick = <K extends DecodedEvent['kind']>(kind: K) => events.filter((e): e is Extract<DecodedEvent, { kind: K }> => e.kind === kind);
  return {
    events,
    lines: pick('text'),
    rasters: pick('raster'),
    barcodes: pick('barcode'),
    qrCodes: pick('qr'),
    cuts: pick('cut'),
    pulses: pick('pulse'),
  };
}

/** A decoded raster as a black-on-white PNG. */
export function rasterToPng(raster: DecodedRaster, scale = 1): Buffer {
  const width = raster.widthBytes * 8;
  const png = new PNG({ width: width * scale, height: raster.height * scale });
  for (let y = 0; y < raster.height * scale; y += 1) {
    for (let x = 0; x < width * scale; x += 1) {
      const sx = Math.floor(x / scale);
      const sy = Math.floor(y / scale);
      const ink = (raster.rows[sy * raster.widthBytes + (sx >> 3)]! & (0x80 >> (sx & 7))) !== 0;
      const o = (y * width * scale + x) * 4;
      png.data[o] = png.data[o + 1] = png.data[o + 2] = ink ? 0 : 255;
      png.data[o + 3] = 255;
    }
  }
  return PNG.sync.write(png);
}

/** Whether dot (x, y) of a decoded raster is ink. */
export function rasterDot(raster: DecodedRaster, x: number, y: number): boolean {
  return (raster.rows[y * raster.widthBytes + (x >> 3)]! & (0x80 >> (x & 7))) !== 0;
}

/** The texts that zbarimg reads from an image file; empty when it finds none. */
export async function scanWithZbar(pngPath: string): Promise<string[]> {
  const { spawnSync } = await import('node:child_process');
  const run = spawnSync('zbarimg', ['--quiet', '--raw', pngPath], { encoding: 'utf8' });
  if (run.error) throw run.error;
  return run.stdout.split('\n').filter((line) => line.length > 0);
}
