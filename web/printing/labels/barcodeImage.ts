/** Barcode images for the HTML sheets and badges, drawn by jsbarcode as SVG markup. */
import JsBarcode from 'jsbarcode';
import { barcodePrintValue, barcodeSymbology } from './labelText';

export interface BarcodeImageOptions {
  height: number;
  barWidth: number;
  margin: number;
  fontSize: number;
  /** Force Code 128 (badges); otherwise the printed-barcode rule picks. */
  code128?: boolean;
  /** The number under the bars; shown unless turned off. */
  displayValue?: boolean;
}

const SVG_NS = 'http://www.w3.org/2000/svg';

function draw(value: string, format: 'EAN13' | 'CODE128', options: BarcodeImageOptions): string | null {
  if (typeof document === 'undefined') return null;
  const svg = document.createElementNS(SVG_NS, 'svg');
  let valid = true;
  try {
    JsBarcode(svg, value, {
      format,
      height: options.height,
      width: options.barWidth,
      margin: options.margin,
      fontSize: options.fontSize,
      displayValue: options.displayValue !== false,
      background: '#ffffff',
      lineColor: '#000000',
      xmlDocument: document,
      valid: (ok: boolean) => {
        valid = ok;
      },
    });
  } catch {
    return null;
  }
  return valid ? svg.outerHTML : null;
}

/** SVG markup of the item's barcode with its value shown; an EAN-13 that cannot be drawn falls back to Code 128. */
export function barcodeImageMarkup(barcode: string, options: BarcodeImageOptions): string {
  const value = barcodePrintValue(barcode);
  if (!value) return '';
  const format = options.code128 ? 'CODE128' : barcodeSymbology(value);
  return draw(value, format, options) ?? (format === 'EAN13' ? draw(value, 'CODE128', options) : null) ?? '';
}
