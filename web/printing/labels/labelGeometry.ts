/** Sticker sizes, the two-across roll and the dot layout of a label at 203 dpi. */
import { barcodeSymbology } from './labelText';

export type LabelSize = 'small' | 'full';

export const LABEL_STICKER_MM: Readonly<Record<LabelSize, { widthMm: number; heightMm: number }>> = Object.freeze({
  small: Object.freeze({ widthMm: 50, heightMm: 26 }),
  full: Object.freeze({ widthMm: 50, heightMm: 82 }),
});

/** The gap between the two stickers across the roll. */
export const LABEL_SHEET_GAP_MM = 2;
const LABEL_DPI = 203;
const STICKERS_ACROSS = 2;

export function mmToDots(mm: number): number {
  return Math.round((mm * LABEL_DPI) / 25.4);
}

/** The roll: two stickers and the gap between them. */
export function labelSheetWidthMm(stickerWidthMm = LABEL_STICKER_MM.small.widthMm): number {
  return STICKERS_ACROSS * stickerWidthMm + LABEL_SHEET_GAP_MM;
}

/** Where a column of the roll starts, 0 for the left one. */
export function labelColumnOffsetMm(column: number, stickerWidthMm = LABEL_STICKER_MM.small.widthMm): number {
  return column * (stickerWidthMm + LABEL_SHEET_GAP_MM);
}

export type LabelEmphasis = 'normal' | 'large' | 'price';

export interface LabelLayoutMetrics {
  widthDots: number;
  heightDots: number;
  lineHeight: Record<LabelEmphasis, number>;
}

export function labelLayoutMetrics(size: LabelSize): LabelLayoutMetrics {
  const { widthMm, heightMm } = LABEL_STICKER_MM[size];
  return {
    widthDots: mmToDots(widthMm),
    heightDots: mmToDots(heightMm),
    lineHeight: size === 'small' ? { normal: 20, large: 24, price: 24 } : { normal: 20, large: 24, price: 30 },
  };
}

const MODULE_WIDTH = 2;

/** The bars' width in dots at module width 2. */
export function barcodeWidthDots(value: string): number {
  if (barcodeSymbology(value) === 'EAN13') return 95 * MODULE_WIDTH;
  return (11 * (value.length + 2) + 13) * MODULE_WIDTH;
}

/** Centred within the sticker, never closer than 8 dots to either edge's start. */
export function centredX(widthDots: number, contentWidth: number): number {
  return Math.max(8, Math.min(Math.max(8, widthDots - 8 - contentWidth), Math.floor((widthDots - contentWidth) / 2)));
}

export interface LabelVerticalLayout {
  /** y of each line, in order. */
  lineY: number[];
  /** y just past the last line's advance. */
  textEnd: number;
  barcodeX: number;
  barcodeY: number;
  barHeight: number;
}

/** Lines from the top, then the barcode under them, shrunk (bars first, then the gap) to fit. */
export function labelVerticalLayout(size: LabelSize, emphases: (LabelEmphasis | undefined)[], barcode: string): LabelVerticalLayout {
  const metrics = labelLayoutMetrics(size);
  const small = size === 'small';
  let y = small ? 10 : 8;
  const lineY: number[] = [];
  for (const emphasis of emphases) {
    lineY.push(y);
    y += metrics.lineHeight[emphasis ?? 'normal'];
  }
  const textEnd = y;
  const margin = small ? 20 : 16;
  const reserve = small ? 16 : 18;
  let bar = small ? 64 : 112;
  const minBar = small ? 56 : 80;
  let gap = small ? 12 : 16;
  const height = metrics.heightDots;
  const tooTall = () => textEnd + gap + bar + reserve + margin > height;
  while (tooTall() && bar > minBar) bar -= 2;
  while (tooTall() && gap > 4) gap -= 2;
  const top = height - margin - reserve - bar;
  let barcodeY = textEnd + gap;
  if (barcodeY > top) barcodeY = Math.max(textEnd + 4, top);
  return { lineY, textEnd, barcodeX: centredX(metrics.widthDots, barcodeWidthDots(barcode)), barcodeY, barHeight: bar };
}
