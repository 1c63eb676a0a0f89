'use client';

import JsBarcode from 'jsbarcode';
import { useMemo } from 'react';

export interface BarcodeSvgProps {
  value: string;
  /** The height asked for, in px; the drawn height keeps it between 36 and 52 px. */
  height?: number;
  /** The bar width asked for; wide bars are narrowed so a 12-digit number fits the roll. */
  barWidth?: number;
  compact?: boolean;
  className?: string;
}

const SVG_NS = 'http://www.w3.org/2000/svg';

export function barcodeBarWidth(asked: number): number {
  return asked >= 2 ? 1.85 : Math.max(1.5, asked);
}

export function barcodeHeight(asked: number): number {
  return Math.min(52, Math.max(36, Math.round(1.15 * asked)));
}

/** Code 128 bars as SVG markup, black on white, without the human-readable line. */
export function renderBarcodeSvgMarkup(value: string, height: number, barWidth: number): string {
  if (typeof document === 'undefined' || !value) return '';
  const svg = document.createElementNS(SVG_NS, 'svg');
  try {
    JsBarcode(svg, value, {
      format: 'CODE128',
      height: barcodeHeight(height),
      width: barcodeBarWidth(barWidth),
      margin: 6,
      fontSize: 10,
      displayValue: false,
      background: '#ffffff',
      lineColor: '#000000',
      xmlDocument: document,
    });
  } catch {
    return '';
  }
  return svg.outerHTML;
}

export function BarcodeSvg({ value, height = 32, barWidth = 2, compact = false, className }: BarcodeSvgProps) {
  const markup = useMemo(() => renderBarcodeSvgMarkup(value, height, barWidth), [value, height, barWidth]);
  return (
    <span
      className={className}
      style={{ display: 'block', maxWidth: compact ? '48mm' : '50mm', margin: '0 auto', lineHeight: 0 }}
      data-barcode-value={value}
      dangerouslySetInnerHTML={{ __html: markup }}
    />
  );
}
