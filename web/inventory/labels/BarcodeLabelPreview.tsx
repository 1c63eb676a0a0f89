'use client';

import { useMemo } from 'react';
import { cn } from '@/foundation/ui';
import { barcodeImageMarkup, buildLabelDocument, type LabelDocument } from '@/printing/labels';
import type { BarcodeLabelData } from './labelContent';
import type { BarcodeLabelSize } from './labelFieldDefaults';

/** Narrower bars for longer codes, so the whole code fits the sticker. */
export function previewBarWidth(size: BarcodeLabelSize, barcode: string): number {
  const n = barcode.length;
  if (size === 'small') return n <= 8 ? 2.1 : n <= 12 ? 1.85 : 1.55;
  return n <= 8 ? 2 : n <= 12 ? 1.75 : 1.6;
}

const SMALL_DETAIL = /^(Size|Color|SKU|Unit):/;

type LineRole = 'shop' | 'product' | 'detail' | 'price' | 'mrp' | 'code';

/** How each printed line is set on screen. */
export function previewLineRoles(doc: LabelDocument): LineRole[] {
  return doc.lines.map((line, index) => {
    if (line.emphasis === 'price') return 'price';
    if (doc.size === 'small') {
      if (SMALL_DETAIL.test(line.text)) return 'detail';
      if (line.text.startsWith('Code:')) return 'code';
      return index === 0 && doc.fields.showShopName ? 'shop' : 'product';
    }
    if (line.text.startsWith('MRP')) return 'mrp';
    if (line.text.startsWith('Code:')) return 'code';
    return line.emphasis === 'large' ? 'product' : 'detail';
  });
}

const ROLE_CLASS: Record<LineRole, string> = {
  shop: 'text-[11px] font-bold',
  product: 'text-[12px] font-semibold leading-tight',
  detail: 'text-[10px]',
  price: 'text-[13px] font-extrabold',
  mrp: 'text-[11px] line-through',
  code: 'font-mono text-[10px]',
};

function Bars({ doc, height, showNumber }: { doc: LabelDocument; height: number; showNumber: boolean }) {
  const markup = useMemo(
    () => barcodeImageMarkup(doc.barcode, { height, barWidth: previewBarWidth(doc.size, doc.barcode), margin: 2, fontSize: 11, displayValue: showNumber }),
    [doc.barcode, doc.size, height, showNumber],
  );
  return <div className="w-full [&_svg]:mx-auto [&_svg]:h-auto [&_svg]:max-w-full" data-barcode-value={doc.barcode} dangerouslySetInnerHTML={{ __html: markup }} />;
}

export interface BarcodeLabelPreviewProps {
  size: BarcodeLabelSize;
  data: BarcodeLabelData;
  className?: string;
}

/** The sticker as it will print: the same document the label printer receives. */
export function BarcodeLabelPreview({ size, data, className }: BarcodeLabelPreviewProps) {
  const doc = useMemo(() => buildLabelDocument({ data, size }), [data, size]);
  const roles = previewLineRoles(doc);
  const f = doc.fields;
  const logo = f.showLogo && doc.branding.logoUrl ? doc.branding.logoUrl : null;
  if (size === 'small') {
    const lines = doc.lines.map((line, i) => ({ line, role: roles[i] ?? 'detail' })).filter((x) => x.role !== 'code');
    return (
      <div data-testid="label-preview" data-size="small" className={cn('mx-auto w-[240px] rounded border border-dashed bg-white p-2 text-center text-black', className)}>
        {/* eslint-disable-next-line @next/next/no-img-element */}
        {logo && <img src={logo} alt="" className="mx-auto mb-1 max-h-6" />}
        {lines.map(({ line, role }, i) => (
          <div key={i} className={cn('truncate', ROLE_CLASS[role])}>
            {line.text}
          </div>
        ))}
        <Bars doc={doc} height={19} showNumber={f.showBarcodeText} />
      </div>
    );
  }
  const shop = f.showShopName ? doc.branding.shopName : null;
  const body = doc.lines.map((line, i) => ({ line, role: roles[i] ?? 'detail' })).filter((_, i) => !(i === 0 && f.showShopName));
  return (
    <div data-testid="label-preview" data-size="full" className={cn('mx-auto w-[240px] rounded border border-dashed bg-white p-3 text-center text-black', className)}>
      {(logo || shop) && (
        <div className="mb-1 flex items-center justify-center gap-2">
          {/* eslint-disable-next-line @next/next/no-img-element */}
          {logo && <img src={logo} alt="" className="max-h-8" />}
          {shop && <span className="text-sm font-bold">{shop}</span>}
        </div>
      )}
      {body.map(({ line, role }, i) => (
        <div key={i} className={cn('break-words', ROLE_CLASS[role], role === 'product' && 'text-sm font-bold', role === 'price' && 'text-lg')}>
          {line.text}
        </div>
      ))}
      <div className="mt-1">
        <Bars doc={doc} height={34} showNumber={false} />
      </div>
    </div>
  );
}
