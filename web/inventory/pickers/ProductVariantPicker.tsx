'use client';

import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { apiFetch, buildCursorListUrl, useInfiniteShopList } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { Button, cn, fieldClassName, Input, Popover, PopoverContent, PopoverTrigger } from '@/foundation/ui';
import { readInventoryItems, type InventoryItem } from '../records/inventoryItem';
import { formatStockDisplay } from '../stock/stockRules';
import { variantSubtitle } from '../variants';
import { orderVariantOptions, variantOptionView } from './variantOption';

/** A product as the picker lists it. */
export interface PickerProduct {
  id: string;
  name: string;
  variantCount: number;
}

export const PRODUCT_PICKER_TEXTS = {
  productPlaceholder: 'Select product…',
  variantPlaceholder: 'Select variant…',
  search: 'Search products…',
  loading: 'Loading products…',
  searching: 'Searching…',
  none: 'No products found',
  more: 'Load more products',
  selected: 'Selected product',
  loadingVariants: 'Loading variants…',
  pickProductFirst: 'Pick product first…',
} as const;

const PAGE = 40;

export function pickerProductsUrl(cursor: string | null, q: string): string {
  return buildCursorListUrl('/api/v1/shop/picker/products', { q: q.trim(), limit: PAGE }, cursor);
}

/** "<n> variants" or "1 variant". */
export function variantCountText(n: number): string {
  return n === 1 ? '1 variant' : `${n} variants`;
}

/** The product button's text. */
export function productButtonText(
  product: PickerProduct | null,
  productId: string | null,
  options: { label?: string | null; compact?: boolean; placeholder: string },
): string {
  if (product) return product.variantCount > 1 && !options.compact ? `${product.name} (${product.variantCount} variants)` : product.name;
  if (options.label) return options.label;
  return productId ? PRODUCT_PICKER_TEXTS.selected : options.placeholder;
}

/** The variant drop-down's option: "<product> · <subtitle> — <price> · <stock>". */
export function productVariantOptionText(v: InventoryItem): string {
  const view = variantOptionView(v);
  const subtitle = variantSubtitle(view);
  const name = v.product?.name ?? v.name;
  let text = subtitle ? `${name} · ${subtitle}` : name;
  if (v.sellPaise !== null) text += ` — ${formatINR(v.sellPaise)}`;
  text += ` · ${formatStockDisplay(v.quantity, v.unit)}`;
  return text;
}

/** By price, then size, then id. */
export function orderProductVariants(variants: readonly InventoryItem[]): InventoryItem[] {
  return orderVariantOptions([...variants].sort((a, b) => a.id.localeCompare(b.id)));
}

function readPickerProducts(value: unknown): PickerProduct[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((row: { id?: unknown; name?: unknown; variantCount?: unknown }) =>
    typeof row?.id === 'string'
      ? [{ id: row.id, name: typeof row.name === 'string' ? row.name : '', variantCount: Number(row.variantCount) || 0 }]
      : [],
  );
}

export interface ProductVariantPickerProps {
  productId: string | null;
  variantId: string | null;
  onProductChange: (id: string | null, product: PickerProduct | null) => void;
  onVariantChange: (id: string | null, variant: InventoryItem | null) => void;
  disabled?: boolean;
  productPlaceholder?: string;
  /** The name to show for a product chosen elsewhere. */
  productLabel?: string | null;
  variantPlaceholder?: string;
  autoSelectSingleVariant?: boolean;
  compact?: boolean;
  inline?: boolean;
}

/** First a product from the paged product list, then one of its variants. */
export function ProductVariantPicker({
  productId,
  variantId,
  onProductChange,
  onVariantChange,
  disabled,
  productPlaceholder = PRODUCT_PICKER_TEXTS.productPlaceholder,
  productLabel,
  variantPlaceholder = PRODUCT_PICKER_TEXTS.variantPlaceholder,
  autoSelectSingleVariant = true,
  compact,
  inline,
}: ProductVariantPickerProps) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState<PickerProduct | null>(null);
  const list = useInfiniteShopList<PickerProduct>({
    queryKey: ['shop', 'picker', 'products'],
    buildUrl: pickerProductsUrl,
    enabled: open,
    search,
  });
  const products = useMemo(() => readPickerProducts(list.items), [list.items]);
  const product = chosen && chosen.id === productId ? chosen : (products.find((p) => p.id === productId) ?? null);

  const variantsQuery = useQuery({
    queryKey: ['shop', 'picker', 'variants', productId],
    queryFn: async () =>
      readInventoryItems(await apiFetch(`/api/v1/shop/picker/products/${encodeURIComponent(productId ?? '')}/variants`)),
    enabled: !!productId && !disabled,
  });
  const variants = useMemo(() => orderProductVariants(variantsQuery.data ?? []), [variantsQuery.data]);

  useEffect(() => {
    const only = variants[0];
    if (autoSelectSingleVariant && variants.length === 1 && only && variantId !== only.id) onVariantChange(only.id, only);
  }, [autoSelectSingleVariant, variants, variantId, onVariantChange]);

  const firstOption = variantsQuery.isLoading
    ? PRODUCT_PICKER_TEXTS.loadingVariants
    : !productId || disabled
      ? PRODUCT_PICKER_TEXTS.pickProductFirst
      : variantPlaceholder;

  return (
    <div className={cn('flex gap-2', inline ? 'flex-row items-center' : 'flex-col')}>
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button type="button" variant="outline" disabled={disabled} className="justify-start truncate">
            {productButtonText(product, productId, { label: productLabel, compact, placeholder: productPlaceholder })}
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-80 p-2">
          <Input autoFocus value={search} placeholder={PRODUCT_PICKER_TEXTS.search} onChange={(e) => setSearch(e.target.value)} />
          <div role="listbox" className="mt-2 max-h-72 overflow-auto">
            {list.isLoading ? (
              <p className="p-2 text-sm text-muted-foreground">{PRODUCT_PICKER_TEXTS.loading}</p>
            ) : list.isSearchPending ? (
              <p className="p-2 text-sm text-muted-foreground">{PRODUCT_PICKER_TEXTS.searching}</p>
            ) : products.length === 0 ? (
              <p className="p-2 text-sm text-muted-foreground">{PRODUCT_PICKER_TEXTS.none}</p>
            ) : (
              products.map((p) => (
                <button
                  key={p.id}
                  type="button"
                  role="option"
                  aria-selected={p.id === productId}
                  className="flex w-full justify-between rounded px-2 py-1.5 text-left text-sm hover:bg-accent"
                  onClick={() => {
                    setChosen(p);
                    setOpen(false);
                    onProductChange(p.id, p);
                    onVariantChange(null, null);
                  }}
                >
                  <span className="truncate">{p.name}</span>
                  <span className="shrink-0 text-xs text-muted-foreground">{variantCountText(p.variantCount)}</span>
                </button>
              ))
            )}
            {list.hasNextPage && (
              <Button type="button" variant="ghost" size="sm" className="w-full" onClick={() => void list.fetchNextPage()}>
                {PRODUCT_PICKER_TEXTS.more}
              </Button>
            )}
          </div>
        </PopoverContent>
      </Popover>
      <select
        className={cn(fieldClassName, 'h-11')}
        aria-label={variantPlaceholder}
        disabled={disabled || !productId}
        value={variantId ?? ''}
        onChange={(e) => {
          const variant = variants.find((v) => v.id === e.target.value) ?? null;
          onVariantChange(variant?.id ?? null, variant);
        }}
      >
        <option value="">{firstOption}</option>
        {variants.map((v) => (
          <option key={v.id} value={v.id}>
            {productVariantOptionText(v)}
          </option>
        ))}
      </select>
    </div>
  );
}
