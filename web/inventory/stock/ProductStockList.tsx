'use client';

import { useVirtualizer } from '@tanstack/react-virtual';
import { ChevronDown, ChevronRight, Minus, Plus } from 'lucide-react';
import { useMemo, useRef, useState } from 'react';
import { formatINR } from '@/foundation/format';
import { Badge, Button, cn, EmptyState, Input } from '@/foundation/ui';
import { minSellPaiseOf } from '../pricing/priceOrdering';
import type { CatalogProduct } from '../records/catalogProduct';
import type { InventoryItem } from '../records/inventoryItem';
import type { ShopCategoryEntry } from '../categories/shopCategoryList';
import { resolvedCatalogBadges } from '../products/catalogBadges';
import { formatStockDisplay } from './stockRules';
import {
  AGE_FILTER_LABELS,
  ageCutoffMs,
  filterProducts,
  indexProducts,
  isSingleVariantProduct,
  STOCK_FILTER_LABELS,
  isVariantLow,
  lowVariantCount,
  stockCounters,
  variantRowLabel,
  type AgeFilter,
  type LabelLookup,
  type StockFilter,
} from './stockList';

export const STOCK_LIST_TEXTS = {
  search: 'Search name, size, barcode, SKU, brand…',
  allCategories: 'All categories',
  allSubCategories: 'All sub-categories',
  clear: 'Clear filters',
  emptyTitle: 'No products yet',
  emptyText:
    'Add your first product above. If it comes in several sizes, add them all in one go and each size gets its own barcode.',
  noMatchTitle: 'No product matches your search',
  noMatchText: 'Try a different search term or clear the filters.',
  noBarcode: 'No barcode',
  lowStock: 'Low stock',
  unlimited: 'Unlimited',
  imported: 'Imported',
  printLabel: 'Print label',
  setUpBarcode: 'Set up barcode',
  history: 'History',
  editVariant: 'Edit variant',
  deleteVariant: 'Delete variant',
  delete: 'Delete',
  editProduct: 'Edit product',
  deleteProduct: 'Delete product',
  loading: 'Loading stock…',
} as const;

export interface StockListActions {
  onStep?: (item: InventoryItem, delta: 1 | -1) => void;
  onAddVariants?: (product: CatalogProduct) => void;
  onEditVariant?: (item: InventoryItem, product: CatalogProduct) => void;
  onDeleteVariant?: (item: InventoryItem) => void;
  onEditProduct?: (product: CatalogProduct) => void;
  onDeleteProduct?: (product: CatalogProduct) => void;
  onHistory?: (item: InventoryItem) => void;
  /** Absent: label printing is off (wholesale shops). */
  onPrintLabel?: (item: InventoryItem) => void;
  onSetUpBarcode?: (item: InventoryItem) => void;
}

export interface ProductStockListProps extends StockListActions {
  products: readonly CatalogProduct[];
  categories: readonly ShopCategoryEntry[];
  labels: LabelLookup;
  loading?: boolean;
  /** Cashier mode: no actions and no step buttons. */
  readOnly?: boolean;
  wholesale?: boolean;
  /** The quantity to show for a row while its stock steps are on their way. */
  quantityOf?: (item: InventoryItem) => number;
  now?: () => number;
}

type Row = { kind: 'product'; product: CatalogProduct } | { kind: 'variant'; product: CatalogProduct; item: InventoryItem };

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

function priceRange(p: CatalogProduct): string {
  const low = minSellPaiseOf(p.variants);
  if (low === null) return '—';
  let high = low;
  for (const v of p.variants) if (v.sellPaise !== null && v.sellPaise > high) high = v.sellPaise;
  return high === low ? formatINR(low) : `${formatINR(low)} – ${formatINR(high)}`;
}

/** The catalogue as a stock list: products with their variants, cheapest first. */
export function ProductStockList(props: ProductStockListProps) {
  const { products, categories, labels, loading, readOnly, wholesale } = props;
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const [subCategory, setSubCategory] = useState<string | null>(null);
  const [stock, setStock] = useState<StockFilter>('all');
  const [age, setAge] = useState<AgeFilter>('all');
  const [customDays, setCustomDays] = useState('');
  const [customDate, setCustomDate] = useState('');
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const scrollRef = useRef<HTMLDivElement>(null);

  const indexed = useMemo(() => indexProducts(products, labels), [products, labels]);
  const cutoff = ageCutoffMs(age, customDays, customDate, (props.now ?? Date.now)());
  const shown = useMemo(
    () => filterProducts(indexed, { search, category, subCategory, stock, ageCutoffMs: cutoff }),
    [indexed, search, category, subCategory, stock, cutoff],
  );
  const quantityOf = (item: InventoryItem) => props.quantityOf?.(item) ?? item.quantity;
  // Counted at the stock each row shows, so the counters and the badges agree while a step is on its way.
  const all = stockCounters(products, quantityOf);
  const filtered = stockCounters(shown, quantityOf);
  const subs = categories.find((c) => c.key === category)?.subcategories ?? [];
  const filtering = search !== '' || category !== null || subCategory !== null || stock !== 'all' || age !== 'all';

  const rows = useMemo(() => {
    const out: Row[] = [];
    for (const product of shown) {
      out.push({ kind: 'product', product });
      if (!isSingleVariantProduct(product) && expanded.has(product.key))
        for (const item of product.variants) out.push({ kind: 'variant', product, item });
    }
    return out;
  }, [shown, expanded]);

  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (i) => (rows[i]?.kind === 'product' ? 96 : 84),
    overscan: 10,
    getItemKey: (i) => {
      const row = rows[i];
      return row ? (row.kind === 'product' ? `p:${row.product.key}` : `v:${row.item.id}`) : i;
    },
  });

  const clear = () => {
    setSearch('');
    setCategory(null);
    setSubCategory(null);
    setStock('all');
    setAge('all');
    setCustomDays('');
    setCustomDate('');
  };
  const toggle = (key: string) =>
    setExpanded((old) => {
      const next = new Set(old);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const stepper = (item: InventoryItem) => {
    const quantity = quantityOf(item);
    if (item.isUnlimited) return <span className="text-sm text-muted-foreground">{STOCK_LIST_TEXTS.unlimited}</span>;
    return (
      <span className="flex items-center gap-1">
        {!readOnly && props.onStep && (
          <Button
            variant="outline"
            size="icon"
            className="h-8 w-8"
            aria-label="−"
            title="−"
            disabled={quantity <= 0}
            onClick={() => props.onStep?.(item, -1)}
          >
            <Minus className="h-4 w-4" />
          </Button>
        )}
        <span className="min-w-16 text-center text-sm font-medium tabular-nums" data-testid="stock-quantity">
          {formatStockDisplay(quantity, item.unit)}
        </span>
        {!readOnly && props.onStep && (
          <Button variant="outline" size="icon" className="h-8 w-8" aria-label="+" title="+" onClick={() => props.onStep?.(item, 1)}>
            <Plus className="h-4 w-4" />
          </Button>
        )}
      </span>
    );
  };

  const variantActions = (item: InventoryItem, product: CatalogProduct, single: boolean) =>
    readOnly ? null : (
      <span className="flex flex-wrap gap-1">
        {!wholesale && props.onPrintLabel && (
          <Button
            variant="ghost"
            size="sm"
            className="h-7 px-2 text-xs"
            onClick={() => (item.barcode ? props.onPrintLabel?.(item) : (props.onSetUpBarcode ?? props.onPrintLabel)?.(item))}
          >
            {item.barcode ? STOCK_LIST_TEXTS.printLabel : STOCK_LIST_TEXTS.setUpBarcode}
          </Button>
        )}
        <Button variant="ghost" size="sm" className="h-7 px-2 text-xs" onClick={() => props.onHistory?.(item)}>
          {STOCK_LIST_TEXTS.history}
        </Button>
        <Button variant="ghost" size="sm" className="h-7 px-2 text-xs" onClick={() => props.onEditVariant?.(item, product)}>
          {STOCK_LIST_TEXTS.editVariant}
        </Button>
        <Button variant="ghost" size="sm" className="h-7 px-2 text-xs text-destructive" onClick={() => props.onDeleteVariant?.(item)}>
          {single ? STOCK_LIST_TEXTS.delete : STOCK_LIST_TEXTS.deleteVariant}
        </Button>
      </span>
    );

  const productRow = (product: CatalogProduct) => {
    const single = isSingleVariantProduct(product);
    const only = product.variants[0];
    const open = expanded.has(product.key);
    const low = lowVariantCount(product, quantityOf);
    const axis = product.variantAxis ?? 'size';
    const categoryText = [labels.category(product.categoryKey), labels.subCategory(product.categoryKey, product.subCategoryKey)]
      .filter(Boolean)
      .join(' / ');
    const line = [
      product.brand,
      categoryText,
      !single && !open ? plural(product.variants.length, axis.toLowerCase()) : null,
      product.isLegacy ? STOCK_LIST_TEXTS.imported : null,
    ].filter(Boolean);
    return (
      <div className="border-b px-3 py-2" data-testid="product-row">
        <div className="flex items-center gap-3">
        {!single ? (
          <Button variant="ghost" size="icon" className="h-8 w-8 shrink-0" aria-label={open ? 'Collapse' : 'Expand'} onClick={() => toggle(product.key)}>
            {open ? <ChevronDown className="h-4 w-4" /> : <ChevronRight className="h-4 w-4" />}
          </Button>
        ) : (
          <span className="w-8 shrink-0" />
        )}
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <span className="truncate font-medium">{product.name}</span>
            {!open && low > 0 && <Badge variant="destructive">{`${low} low`}</Badge>}
            {resolvedCatalogBadges(single ? (only ?? null) : null, product).map((b) => (
              <Badge key={b} variant="secondary" className="whitespace-nowrap">
                {b}
              </Badge>
            ))}
            {single && only && !only.barcode && <span className="text-xs text-muted-foreground">{STOCK_LIST_TEXTS.noBarcode}</span>}
          </div>
          <div className="truncate text-xs text-muted-foreground">{line.join(' · ')}</div>
        </div>
        <div className="w-28 shrink-0 text-right text-sm tabular-nums">{priceRange(product)}</div>
        <div className="w-44 shrink-0">
          {single && only ? (
            stepper(only)
          ) : (
            <span className="text-sm">
              {formatStockDisplay(product.totalQuantity, product.unit)}
              <span className="block text-xs text-muted-foreground">{plural(product.variants.length, 'variant')}</span>
            </span>
          )}
        </div>
        </div>
        {!readOnly && (
          <div className="mt-1 flex flex-wrap gap-1 pl-11">
            {!product.isLegacy && (
              <Button variant="outline" size="sm" className="h-7 px-2 text-xs" onClick={() => props.onAddVariants?.(product)}>
                {axis.toLowerCase() === 'size' ? 'Size' : 'Variant'}
              </Button>
            )}
            {single && only && variantActions(only, product, true)}
            {!product.isLegacy && (
              <>
                <Button variant="ghost" size="sm" className="h-7 px-2 text-xs" onClick={() => props.onEditProduct?.(product)}>
                  {STOCK_LIST_TEXTS.editProduct}
                </Button>
                <Button variant="ghost" size="sm" className="h-7 px-2 text-xs text-destructive" onClick={() => props.onDeleteProduct?.(product)}>
                  {STOCK_LIST_TEXTS.deleteProduct}
                </Button>
              </>
            )}
          </div>
        )}
      </div>
    );
  };

  const variantRow = (item: InventoryItem, product: CatalogProduct) => (
    <div className="border-b bg-muted/30 py-2 pl-14 pr-3" data-testid="variant-row">
      <div className="flex items-center gap-3">
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="truncate text-sm font-medium">{variantRowLabel(item, product.name)}</span>
          {resolvedCatalogBadges(item, product).map((b) => (
            <Badge key={b} variant="secondary" className="whitespace-nowrap">
              {b}
            </Badge>
          ))}
          {isVariantLow(item, quantityOf) && <Badge variant="destructive">{STOCK_LIST_TEXTS.lowStock}</Badge>}
        </div>
        <div className="truncate text-xs text-muted-foreground">
          {[item.barcode ?? STOCK_LIST_TEXTS.noBarcode, item.sku ? (wholesale ? `Part / scan identity ${item.sku}` : item.sku) : null]
            .filter(Boolean)
            .join(' · ')}
        </div>
      </div>
      <div className="w-28 shrink-0 text-right text-sm tabular-nums">{item.sellPaise !== null ? formatINR(item.sellPaise) : '—'}</div>
      <div className="w-44 shrink-0">{stepper(item)}</div>
      </div>
      <div className="mt-1">{variantActions(item, product, false)}</div>
    </div>
  );

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <Input className="h-10 max-w-sm" value={search} placeholder={STOCK_LIST_TEXTS.search} onChange={(e) => setSearch(e.target.value)} />
        <select
          className="h-10 rounded-md border bg-background px-2 text-sm"
          aria-label="Category"
          value={category ?? ''}
          onChange={(e) => {
            setCategory(e.target.value || null);
            setSubCategory(null);
          }}
        >
          <option value="">{STOCK_LIST_TEXTS.allCategories}</option>
          {categories.map((c) => (
            <option key={c.key} value={c.key}>
              {c.label}
            </option>
          ))}
        </select>
        {subs.length > 0 && (
          <select
            className="h-10 rounded-md border bg-background px-2 text-sm"
            aria-label="Sub-category"
            value={subCategory ?? ''}
            onChange={(e) => setSubCategory(e.target.value || null)}
          >
            <option value="">{STOCK_LIST_TEXTS.allSubCategories}</option>
            {subs.map((s) => (
              <option key={s.key} value={s.key}>
                {s.label}
              </option>
            ))}
          </select>
        )}
        <select
          className="h-10 rounded-md border bg-background px-2 text-sm"
          aria-label="Stock filter"
          value={stock}
          onChange={(e) => setStock(e.target.value as StockFilter)}
        >
          {(Object.keys(STOCK_FILTER_LABELS) as StockFilter[]).map((k) => (
            <option key={k} value={k}>
              {STOCK_FILTER_LABELS[k]}
            </option>
          ))}
        </select>
        <select
          className="h-10 rounded-md border bg-background px-2 text-sm"
          aria-label="Age filter"
          value={age}
          onChange={(e) => setAge(e.target.value as AgeFilter)}
        >
          {(Object.keys(AGE_FILTER_LABELS) as AgeFilter[]).map((k) => (
            <option key={k} value={k}>
              {AGE_FILTER_LABELS[k]}
            </option>
          ))}
        </select>
        {age === 'custom-days' && (
          <Input className="h-10 w-28" inputMode="numeric" aria-label="Days" value={customDays} onChange={(e) => setCustomDays(e.target.value)} />
        )}
        {age === 'custom-date' && (
          <Input className="h-10 w-40" type="date" aria-label="Before date" value={customDate} onChange={(e) => setCustomDate(e.target.value)} />
        )}
        {filtering && (
          <Button variant="ghost" size="sm" className="h-7 px-2 text-xs" onClick={clear}>
            {STOCK_LIST_TEXTS.clear}
          </Button>
        )}
      </div>
      <div className="flex flex-wrap gap-x-4 gap-y-1 text-sm text-muted-foreground" data-testid="stock-counters">
        <span>{`${all.products} products`}</span>
        <span>{`${all.variants} variants`}</span>
        <span>{`${all.low} low stock`}</span>
        <span>{`${all.missingBarcode} missing barcode`}</span>
        {age !== 'all' && cutoff !== null && (
          <span>{`Filter: ${filtered.products} products · ${formatStockDisplay(filtered.units)} units left`}</span>
        )}
      </div>
      {loading && products.length === 0 ? (
        <p className="p-6 text-sm text-muted-foreground">{STOCK_LIST_TEXTS.loading}</p>
      ) : shown.length === 0 ? (
        products.length === 0 ? (
          <EmptyState title={STOCK_LIST_TEXTS.emptyTitle} description={STOCK_LIST_TEXTS.emptyText} />
        ) : (
          <EmptyState title={STOCK_LIST_TEXTS.noMatchTitle} description={STOCK_LIST_TEXTS.noMatchText} />
        )
      ) : (
        <>
          <div ref={scrollRef} className="max-h-[calc(100vh-260px)] min-h-64 overflow-auto rounded-md border" data-testid="stock-list">
            <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
              {virtualizer.getVirtualItems().map((v) => {
                const row = rows[v.index];
                if (!row) return null;
                return (
                  <div
                    key={v.key}
                    data-index={v.index}
                    ref={virtualizer.measureElement}
                    className={cn('absolute left-0 w-full')}
                    style={{ transform: `translateY(${v.start}px)` }}
                  >
                    {row.kind === 'product' ? productRow(row.product) : variantRow(row.item, row.product)}
                  </div>
                );
              })}
            </div>
          </div>
          <p className="text-xs text-muted-foreground">{`Showing ${shown.length} of ${products.length} products`}</p>
        </>
      )}
    </div>
  );
}

