'use client';

import { useVirtualizer } from '@tanstack/react-virtual';
import { Minus, Pencil, Plus } from 'lucide-react';
import { memo, useRef, useState, type ReactNode } from 'react';
import { formatRupees } from '@/foundation/format';
import { sanitizeRupeeInput } from '@/foundation/money';
import { Button } from '@/foundation/ui';
import { lineTotal, saleLineDisplayName, type CartLine } from '../cart';
import { isExchangeInCartLine } from '../pricing';

/** From this many lines on, only the rows in sight are in the page. */
export const CART_VIRTUAL_FROM_LINES = 15;
const ROW_HEIGHT_PX = 44;
const EXCHANGE_HEADING = 'Exchange (returned)';
export const EMPTY_CART_TEXT = 'Scan a barcode or type a product name to add items.';

export type CartTableColumns = 'counter' | 'full';

export interface CartTableProps {
  cart: readonly CartLine[];
  columns: CartTableColumns;
  onStep: (line: CartLine, change: number) => void;
  /** Opens the edit of a returned line's quantity and credit. */
  onEditExchangeLine?: (line: CartLine) => void;
  /** Opens the line's own discounts; the pencil shows only on lines `canAdjust` allows. */
  onAdjustLine?: (line: CartLine) => void;
  canAdjust?: (line: CartLine) => boolean;
}

type Row = { kind: 'line'; line: CartLine } | { kind: 'heading' };

function variantOf(line: CartLine): string {
  return [line.variantLabel ?? line.size, line.color].filter((part) => typeof part === 'string' && part.trim() !== '').join(' · ');
}

/** Sold lines first, then the returned ones under their own heading. */
function rowsOf(cart: readonly CartLine[]): Row[] {
  const sold = cart.filter((line) => !isExchangeInCartLine(line));
  const returned = cart.filter(isExchangeInCartLine);
  const rows: Row[] = sold.map((line) => ({ kind: 'line', line }));
  if (returned.length > 0) rows.push({ kind: 'heading' }, ...returned.map((line) => ({ kind: 'line' as const, line })));
  return rows;
}

/** What a typed quantity changes the line by, or null when the text is no quantity (the cell goes back). */
export function typedQtyChange(line: Pick<CartLine, 'qty'>, text: string): number | null {
  const cleaned = sanitizeRupeeInput(text.trim(), 3);
  if (cleaned === '' || cleaned === '.') return null;
  const qty = Number(cleaned);
  if (!Number.isFinite(qty)) return null;
  return qty - line.qty;
}

/**
 * The quantity between − and +: a press on it turns it into a field where a quantity is typed
 * (half a kilo as 0.5); Enter or leaving the field applies it, Escape keeps the old one.
 */
function QtyCell({ line, onStep }: { line: CartLine; onStep: CartTableProps['onStep'] }) {
  const [typing, setTyping] = useState<string | null>(null);
  const done = useRef(false);
  if (typing === null) {
    return (
      <button
        type="button"
        className="min-w-8 rounded px-1 text-center tabular-nums hover:bg-muted focus-visible:outline focus-visible:outline-2"
        aria-label={`Type quantity of ${line.name}`}
        data-testid="line-qty"
        onClick={() => {
          done.current = false;
          setTyping(String(line.qty));
        }}
      >
        {line.qty}
      </button>
    );
  }
  const finish = (apply: boolean) => {
    if (done.current) return;
    done.current = true;
    const change = apply ? typedQtyChange(line, typing) : null;
    setTyping(null);
    if (change !== null && change !== 0) onStep(line, change);
  };
  return (
    <input
      className="h-8 w-16 rounded border px-1 text-center tabular-nums"
      inputMode="decimal"
      aria-label={`Quantity of ${line.name}`}
      autoFocus
      value={typing}
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => setTyping(sanitizeRupeeInput(event.target.value, 3))}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          finish(true);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          event.stopPropagation();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
    />
  );
}

function QtyStepper({ line, onStep }: { line: CartLine; onStep: CartTableProps['onStep'] }) {
  return (
    <div className="flex items-center justify-center gap-1">
      <Button type="button" variant="outline" size="sm" className="h-8 w-8 p-0" aria-label={`One less ${line.name}`} onClick={() => onStep(line, -1)}>
        <Minus aria-hidden />
      </Button>
      <QtyCell line={line} onStep={onStep} />
      <Button type="button" variant="outline" size="sm" className="h-8 w-8 p-0" aria-label={`One more ${line.name}`} onClick={() => onStep(line, 1)}>
        <Plus aria-hidden />
      </Button>
    </div>
  );
}

function EditExchange({ line, onEdit }: { line: CartLine; onEdit: CartTableProps['onEditExchangeLine'] }) {
  if (!onEdit || !isExchangeInCartLine(line)) return null;
  return (
    <Button type="button" variant="link" size="sm" className="ml-2 h-auto p-0 text-xs" aria-label={`Edit exchange line ${line.name}`} onClick={() => onEdit(line)}>
      Edit
    </Button>
  );
}

function AdjustLine({ line, onAdjust, canAdjust }: { line: CartLine; onAdjust: CartTableProps['onAdjustLine']; canAdjust: CartTableProps['canAdjust'] }) {
  if (!onAdjust || isExchangeInCartLine(line) || !(canAdjust?.(line) ?? false)) return null;
  return (
    <Button type="button" variant="ghost" size="sm" className="ml-1 h-6 w-6 p-0 align-middle" aria-label={`Adjust ${line.name}`} onClick={() => onAdjust(line)}>
      <Pencil aria-hidden className="h-3.5 w-3.5" />
    </Button>
  );
}

interface LineRowProps {
  line: CartLine;
  index: number;
  columns: CartTableColumns;
  /** The row keeps the height the virtual list counts with. */
  fixedHeight: boolean;
  onStep: CartTableProps['onStep'];
  onEdit: CartTableProps['onEditExchangeLine'];
  onAdjust: CartTableProps['onAdjustLine'];
  canAdjust: CartTableProps['canAdjust'];
}

/**
 * One line of the bill. A scan changes one line (or adds one), so a row is drawn again only when
 * its own line or the table's handlers change, not for every line beside it.
 */
const LineRow = memo(function LineRow({ line, index, columns, fixedHeight, onStep, onEdit, onAdjust, canAdjust }: LineRowProps) {
  return (
    <tr className="border-b last:border-0" data-testid="cart-line" data-index={index} style={fixedHeight ? { height: ROW_HEIGHT_PX } : undefined}>
      {columns === 'counter' ? (
        <>
          <td className="px-3 py-2">
            {line.name}
            <AdjustLine line={line} onAdjust={onAdjust} canAdjust={canAdjust} />
            <EditExchange line={line} onEdit={onEdit} />
            {/* On a narrow counter the variant goes under the name. */}
            {variantOf(line) ? <span className="block text-xs text-muted-foreground xl:hidden">{variantOf(line)}</span> : null}
          </td>
          <td className="hidden px-3 py-2 text-muted-foreground xl:table-cell">{variantOf(line)}</td>
          <td className="px-3 py-2 text-right tabular-nums">{formatRupees(line.priceRupees)}</td>
          <td className="px-3 py-2">
            <QtyStepper line={line} onStep={onStep} />
          </td>
          <td className="px-3 py-2 text-right tabular-nums">{formatRupees(lineTotal(line))}</td>
        </>
      ) : (
        <>
          <td className="px-3 py-2">
            {saleLineDisplayName(line)}
            <AdjustLine line={line} onAdjust={onAdjust} canAdjust={canAdjust} />
            <EditExchange line={line} onEdit={onEdit} />
          </td>
          <td className="px-3 py-2 text-muted-foreground">{line.staffName ?? ''}</td>
          <td className="px-3 py-2">
            <QtyStepper line={line} onStep={onStep} />
          </td>
          <td className="px-3 py-2 text-right tabular-nums">{formatRupees(line.priceRupees)}</td>
          <td className="px-3 py-2 text-right tabular-nums">{formatRupees(lineTotal(line))}</td>
        </>
      )}
    </tr>
  );
});

function headingsOf(columns: CartTableColumns): ReactNode {
  const names = columns === 'counter' ? ['Product', 'Variant', 'Rate', 'Qty', 'Amount'] : ['Item', 'Staff', 'Qty', 'Rate', 'Amt'];
  return names.map((name) => (
    <th
      key={name}
      className={`px-3 py-2 font-medium ${name === 'Rate' || name === 'Amt' || name === 'Amount' ? 'text-right' : name === 'Qty' ? 'text-center' : ''} ${name === 'Variant' ? 'hidden xl:table-cell' : ''}`}
    >
      {name}
    </th>
  ));
}

/** The bill's lines; a long bill scrolls inside its own box and keeps only the rows in sight in the page. */
export function CartTable({ cart, columns, onStep, onEditExchangeLine, onAdjustLine, canAdjust }: CartTableProps) {
  const rows = rowsOf(cart);
  const virtual = cart.length >= CART_VIRTUAL_FROM_LINES;
  const scrollRef = useRef<HTMLDivElement>(null);
  // The library hands back functions the compiler cannot see through; the rows are read every render.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: virtual ? rows.length : 0,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT_PX,
    overscan: 6,
    initialRect: { width: 800, height: 480 },
  });
  const shown = virtual ? virtualizer.getVirtualItems().map((item) => ({ row: rows[item.index]!, index: item.index, start: item.start, end: item.end })) : rows.map((row, index) => ({ row, index, start: 0, end: 0 }));
  const colSpan = 5;
  const top = virtual && shown.length > 0 ? shown[0]!.start : 0;
  const bottom = virtual && shown.length > 0 ? virtualizer.getTotalSize() - shown[shown.length - 1]!.end : 0;

  return (
    <div ref={scrollRef} className={virtual ? 'max-h-[28rem] overflow-auto' : undefined} data-testid="cart-scroll">
      <table className="w-full text-sm" aria-label="Bill items" data-virtual={virtual ? 'true' : 'false'}>
        <thead className="sticky top-0 z-[1] border-b bg-card text-left text-muted-foreground">
          <tr>{headingsOf(columns)}</tr>
        </thead>
        <tbody data-testid="cart-lines">
          {cart.length === 0 ? (
            <tr>
              <td colSpan={colSpan} className="px-3 py-6 text-center text-muted-foreground">
                {EMPTY_CART_TEXT}
              </td>
            </tr>
          ) : null}
          {top > 0 ? <tr aria-hidden style={{ height: top }} /> : null}
          {shown.map(({ row, index }) =>
            row.kind === 'heading' ? (
              <tr key="exchange-heading" className="border-b bg-muted/40">
                <td colSpan={colSpan} className="px-3 py-1.5 text-xs font-semibold uppercase text-muted-foreground">
                  {EXCHANGE_HEADING}
                </td>
              </tr>
            ) : (
              <LineRow
                key={row.line.id}
                line={row.line}
                index={index}
                columns={columns}
                fixedHeight={virtual}
                onStep={onStep}
                onEdit={onEditExchangeLine}
                onAdjust={onAdjustLine}
                canAdjust={canAdjust}
              />
            ),
          )}
          {bottom > 0 ? <tr aria-hidden style={{ height: bottom }} /> : null}
        </tbody>
      </table>
    </div>
  );
}
