'use client';

import JsBarcode from 'jsbarcode';
import { useMemo } from 'react';

const SVG_NS = 'http://www.w3.org/2000/svg';

/** The badge's look: Code 128 with the value under the bars, as the printed badge draws it. */
export const STAFF_BARCODE_IMAGE = Object.freeze({ height: 48, margin: 2, fontSize: 10, width: 1.4 });

/** SVG markup of a member's attendance code as Code 128, or '' when there is nothing to draw. */
export function staffBarcodeSvgMarkup(code: string | null | undefined): string {
  const value = (code ?? '').trim();
  if (!value || typeof document === 'undefined') return '';
  const svg = document.createElementNS(SVG_NS, 'svg');
  let valid = true;
  try {
    JsBarcode(svg, value, {
      format: 'CODE128',
      ...STAFF_BARCODE_IMAGE,
      displayValue: true,
      background: '#ffffff',
      lineColor: '#000000',
      xmlDocument: document,
      valid: (ok: boolean) => {
        valid = ok;
      },
    });
  } catch {
    return '';
  }
  return valid ? svg.outerHTML : '';
}

export function StaffBarcodeImage({ code, className }: { code: string; className?: string }) {
  const markup = useMemo(() => staffBarcodeSvgMarkup(code), [code]);
  if (!markup) return null;
  return (
    <span
      role="img"
      aria-label={`Attendance barcode ${code}`}
      data-barcode-value={code}
      className={className}
      style={{ display: 'inline-block', lineHeight: 0 }}
      dangerouslySetInnerHTML={{ __html: markup }}
    />
  );
}
