'use client';

import { useMemo, useState } from 'react';
import { formatINR } from '@/foundation/format';
import { Dialog, DialogContent, DialogDescription, DialogTitle, Input } from '@/foundation/ui';
import type { InventoryItem } from '@/inventory';
import { SEARCH_TEXTS } from '../search';

export interface VariantPickerProps {
  title: string;
  variants: readonly InventoryItem[];
  initialQuery?: string;
  onPick: (item: InventoryItem) => void;
  onClose: () => void;
}

function matches(item: InventoryItem, words: string[]): boolean {
  const text = [item.product?.name, item.name, item.size, item.variantLabel, item.color, item.sku, item.barcode].filter(Boolean).join(' ').toLowerCase();
  return words.every((word) => text.includes(word));
}

/** "Pick size / variant": the stock rows of a product (or of a search), searchable by size, SKU or barcode. */
export function VariantPicker({ title, variants, initialQuery = '', onPick, onClose }: VariantPickerProps) {
  const [query, setQuery] = useState(initialQuery);
  const shown = useMemo(() => {
    const words = query.toLowerCase().split(/\s+/).filter(Boolean);
    return variants.filter((item) => matches(item, words)).slice(0, 200);
  }, [query, variants]);
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent className="max-w-lg">
        <DialogTitle>{SEARCH_TEXTS.pickVariant}</DialogTitle>
        <DialogDescription>{title}</DialogDescription>
        <Input
          autoFocus
          aria-label={SEARCH_TEXTS.variantSearch}
          placeholder={SEARCH_TEXTS.variantSearch}
          value={query}
          onChange={(event) => setQuery(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && shown.length > 0) {
              event.preventDefault();
              onPick(shown[0]!);
            }
          }}
        />
        <ul className="max-h-80 overflow-auto" role="listbox" aria-label="Variants">
          {shown.map((item) => (
            <li key={item.id} role="option" aria-selected={false}>
              <button type="button" className="flex w-full justify-between rounded px-2 py-2 text-left text-sm hover:bg-accent" onClick={() => onPick(item)}>
                <span>
                  {item.product?.name || item.name}
                  {item.variantLabel || item.size ? <span className="text-muted-foreground"> · {item.variantLabel ?? item.size}</span> : null}
                </span>
                <span className="tabular-nums">{item.sellPaise === null ? '—' : formatINR(item.sellPaise)}</span>
              </button>
            </li>
          ))}
          {shown.length === 0 ? <li className="px-2 py-2 text-sm text-muted-foreground">{SEARCH_TEXTS.noVariants}</li> : null}
        </ul>
      </DialogContent>
    </Dialog>
  );
}
