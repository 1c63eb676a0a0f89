'use client';

import { useState } from 'react';
import { sanitizeRupeeInput } from '@/foundation/money';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label } from '@/foundation/ui';
import { saleLineDisplayName, type CartLine } from '@/counter/cart';
import { formatInvoiceMoney } from '@/counter/pricing';
import { getMaxCatalogDiscountPercent } from '@/inventory/pricing';
import {
  applyLineAdjust,
  LINE_ADJUST_TEXTS,
  lineAdjustStart,
  lineTotalAfterAdjust,
  productDiscountAllowanceText,
  type ExtraDiscountMode,
  type LineAdjustEntry,
} from './lineAdjust';

export interface LineAdjustDialogProps {
  line: CartLine;
  /** The shop lets the cashier give an extra discount on one line. */
  allowPerLineBillDiscount: boolean;
  onClose: () => void;
  onSave: (line: CartLine) => void;
}

/** One line's discounts on this bill only: the product discount within the catalogue's and the extra. */
export function LineAdjustDialog({ line, allowPerLineBillDiscount, onClose, onSave }: LineAdjustDialogProps) {
  const [entry, setEntry] = useState<LineAdjustEntry>(() => lineAdjustStart(line));
  const max = getMaxCatalogDiscountPercent(line.catalogDiscountKind, line.catalogDiscountValue);
  const adjusted = applyLineAdjust(line, entry, allowPerLineBillDiscount);
  const change = (patch: Partial<LineAdjustEntry>) => setEntry((current) => ({ ...current, ...patch }));
  const mode = (next: ExtraDiscountMode, label: string) => (
    <Button type="button" size="sm" variant={entry.extraMode === next ? 'default' : 'outline'} aria-pressed={entry.extraMode === next} onClick={() => change({ extraMode: next })}>
      {label}
    </Button>
  );

  return (
    <Dialog open onOpenChange={(open) => (open ? null : onClose())}>
      <DialogContent className="max-w-sm">
        <DialogHeader>
          <DialogTitle>{saleLineDisplayName(line)}</DialogTitle>
          <DialogDescription>{LINE_ADJUST_TEXTS.note}</DialogDescription>
        </DialogHeader>
        <form
          className="grid gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            onSave(adjusted);
          }}
        >
          {max !== null ? (
            <div className="grid gap-1">
              <Label htmlFor="line-adjust-product">{LINE_ADJUST_TEXTS.productDiscount}</Label>
              <Input
                id="line-adjust-product"
                inputMode="decimal"
                value={entry.productPercentText}
                onChange={(event) => change({ productPercentText: sanitizeRupeeInput(event.target.value, 2) })}
              />
              <p className="text-xs text-muted-foreground">{productDiscountAllowanceText(max)}</p>
            </div>
          ) : null}
          {allowPerLineBillDiscount ? (
            <div className="grid gap-2">
              <Label htmlFor="line-adjust-extra">{LINE_ADJUST_TEXTS.extraDiscount}</Label>
              <div className="flex gap-2" role="group" aria-label="Extra discount as">
                {mode('percent', LINE_ADJUST_TEXTS.percent)}
                {mode('rupees', LINE_ADJUST_TEXTS.amount)}
              </div>
              <div className="flex gap-2">
                <Input
                  id="line-adjust-extra"
                  inputMode="decimal"
                  value={entry.extraText}
                  onChange={(event) => change({ extraText: sanitizeRupeeInput(event.target.value, 2) })}
                />
                <Button type="button" variant="outline" disabled={entry.extraText === ''} onClick={() => change({ extraText: '' })}>
                  {LINE_ADJUST_TEXTS.removeExtra}
                </Button>
              </div>
            </div>
          ) : null}
          <div className="flex items-baseline justify-between border-t pt-2 text-sm">
            <span className="text-muted-foreground">{LINE_ADJUST_TEXTS.preview}</span>
            <span className="font-semibold tabular-nums" data-testid="line-adjust-preview">
              {formatInvoiceMoney(lineTotalAfterAdjust(adjusted))}
            </span>
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              {LINE_ADJUST_TEXTS.cancel}
            </Button>
            <Button type="submit">{LINE_ADJUST_TEXTS.apply}</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
