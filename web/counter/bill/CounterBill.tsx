'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { apiFetch, BRANCH_ALL } from '@/foundation/api';
import { subscribeBranchChanged } from '@/foundation/branch';
import { formatRupees } from '@/foundation/format';
import { paiseToRupees } from '@/foundation/money';
import { useAuthStore } from '@/foundation/session';
import { useActiveBranch } from '@/foundation/shell';
import { Button, Card, CardContent, Dialog, DialogContent, DialogDescription, DialogTitle, Input } from '@/foundation/ui';
import type { InventoryItem } from '@/inventory';
import {
  ADDED_FROM_SCAN_TEXT,
  buildManualLine,
  cartLineFromInventoryItem,
  cartSaleLinesTotalQty,
  changeLineQty,
  DRAFT_RESTORED_TEXT,
  formatCartTotalQtyLabel,
  INVOICE_DRAFT_SAVE_DELAY_MS,
  lineTotal,
  mergeLineIntoCart,
  negativeStockWarning,
  readInvoiceDraft,
  removeInvoiceDraft,
  stockProblemForNewLine,
  takeRestorableInvoiceDraft,
  takeScanHandOffLine,
  writeInvoiceDraft,
  type CartLine,
  type ManualRowItem,
} from '../cart';
import { CustomerPicker, type LinkedCustomer } from '../customer';
import {
  buildBarcodeIndex,
  CameraScanButton,
  createScanQueue,
  mergeIntoBarcodeIndex,
  refocusScanInput,
  resolveCounterScan,
  useBarcodeWedge,
  type ScanQueue,
} from '../scan';
import {
  filterInventoryByProduct,
  filterProductHits,
  groupedInventoryProducts,
  inMenuChoice,
  InventoryProductSearch,
  MENU_ALL,
  productKeyOf,
  readMenuCategories,
  searchProductsOnline,
  SEARCH_TEXTS,
  usesMenuBilling,
  type MenuChoice,
  type ProductHit,
} from '../search';
import { MenuChips, MenuItemTiles } from './MenuChips';
import { resolveShopCheckoutSettings } from '../settings';
import { forgetBillNumberPreviews } from '../submit';
import { canAdjustLine, LineAdjustDialog } from '@/counter/checkout';
import { CartTable } from './CartTable';
import { fetchProductVariants, lookupBarcodeOnline, useBillingCatalog } from './useBillingCatalog';
import { ScanBox, type ScanBoxControl } from './ScanBox';
import { VariantPicker } from './VariantPicker';

export const ALL_BRANCHES_SCAN_TEXT = 'Select a single branch from the header — billing is disabled while viewing All branches.';

interface StockRowWanted {
  id: string;
  /** The row to use when neither the catalogue nor the page knows the item. */
  row?: InventoryItem;
}

/**
 * The stock rows the checks read for these lines and one more item: the catalogue's row of each
 * item, else the one met since the page opened, else the row given with the item. The checks look
 * rows up by item, so the rows of the bill's own items answer as the whole catalogue would,
 * without a copy of a catalogue of tens of thousands of rows on every scan.
 */
function stockRowsOf(
  lines: readonly CartLine[],
  catalogue: ReadonlyMap<string, InventoryItem>,
  remembered: ReadonlyMap<string, InventoryItem>,
  more: StockRowWanted | null = null,
): InventoryItem[] {
  const out: InventoryItem[] = [];
  const seen = new Set<string>();
  const take = (id: string, given?: InventoryItem) => {
    if (seen.has(id)) return;
    seen.add(id);
    const row = catalogue.get(id) ?? remembered.get(id) ?? given;
    if (row) out.push(row);
  };
  if (more) take(more.id, more.row);
  for (const line of lines) if (line.inventoryItemId) take(line.inventoryItemId);
  return out;
}

/** The customer's fields are drawn again only when they change, not for every line scanned. */
const BillCustomerPicker = memo(CustomerPicker);

/** A stock item picked in the manual row, with its product's kind. */
function manualRowItemOf(item: InventoryItem, listedKind?: string | null): ManualRowItem {
  return {
    id: item.id,
    name: item.name,
    productId: item.productId ?? item.product?.id ?? null,
    barcode: item.barcode,
    sku: item.sku,
    size: item.size,
    color: item.color,
    variantLabel: item.variantLabel,
    unit: item.unit,
    itemKind: item.product?.itemKind ?? listedKind ?? 'PRODUCT',
  };
}

/**
 * Whether the bill a draft was kept for is stored already (on this PC or at the cloud), looked
 * up by the client identifier it is saved under. An answer that cannot be had counts as not saved:
 * the draft then comes back as before.
 */
export async function isDraftBillSaved(invoiceKind: 'TAX' | 'RETAIL', clientId: string): Promise<boolean> {
  const base = invoiceKind === 'RETAIL' ? 'retail-invoices' : 'tax-invoices';
  try {
    const bill: unknown = await apiFetch(`/api/v1/shop/${base}/${encodeURIComponent(clientId)}`, { timeoutMs: DRAFT_CHECK_TIMEOUT_MS });
    if (typeof bill !== 'object' || bill === null) return false;
    const { id, clientId: stored } = bill as { id?: unknown; clientId?: unknown };
    return String(id ?? '') === clientId || String(stored ?? '') === clientId;
  } catch {
    return false;
  }
}

/** The look-up of a draft's bill gives up after this long, and the draft comes back. */
const DRAFT_CHECK_TIMEOUT_MS = 5_000;

/** A bill put back on the counter (a hold resumed, a bill duplicated or edited). */
export interface LoadedBill {
  cart: CartLine[];
  customerId?: string | null;
  customerName: string;
  customerPhone: string;
  customerGstin: string;
}

export interface CounterBillState {
  cart: CartLine[];
  customerName: string;
  customerPhone: string;
  customerGstin: string;
  selectedCustomer: LinkedCustomer | null;
  setCart: (cart: CartLine[]) => void;
  /** Starts a fresh bill: no lines, no customer, the scan box focused. */
  resetBill: () => void;
  /** Puts a parked bill's lines and customer back on the counter. */
  loadBill: (bill: LoadedBill) => void;
  /** Empties the scan box. */
  clearScan: () => void;
  /**
   * Names the client identifier the bill on the counter will be saved under, kept with its
   * draft: after a crash the draft of a bill already saved is not put back on the counter.
   */
  identifyDraft?: (clientId: () => string) => void;
  /** The identifier of a bill put back from its draft, which its save keeps; else null. */
  restoredClientId: string | null;
  /** The catalogue answered in search mode (too large to hold on the counter). */
  catalogueSearchMode: boolean;
  inventoryEnabled: boolean;
}

export interface CounterBillProps {
  invoiceKind: 'TAX' | 'RETAIL';
  /** Tender, offers, save and hold panels render here with the bill's state. */
  renderPanels?: (bill: CounterBillState) => ReactNode;
  /** Opens the edit of a returned line's quantity and credit. */
  onEditExchangeLine?: (line: CartLine) => void;
  /** "counter": product, variant, rate, qty, amount; "full": item, staff, qty, rate, amount. */
  view?: 'counter' | 'full';
  /** The warning every add shows while billing is blocked; without it only "All branches" blocks. */
  branchBlock?: string | null;
  /** The page's handle on the scan box, for its shortcuts. */
  scanInputRef?: RefObject<HTMLInputElement | null>;
  /** Enter on an empty scan box. */
  onEmptyEnter?: () => void;
  /** Shown above the scan box. */
  top?: ReactNode;
  /** Buttons beside the scan box. */
  scanAside?: ReactNode;
  /** The pieces and total under the customer; off when the panels show their own. */
  showTotal?: boolean;
  /** A membership is sold on this bill: the customer form says why the name is required. */
  membershipOnBill?: boolean;
}

/** The bill being made: scan box, lines, the manual row and the customer. */
export function CounterBill({ invoiceKind, renderPanels, view = 'full', branchBlock, scanInputRef, onEmptyEnter, top, scanAside, showTotal = true, onEditExchangeLine, membershipOnBill = false }: CounterBillProps) {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const modules = useAuthStore((s) => s.enabledModules);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const rules = useMemo(() => resolveShopCheckoutSettings(settings), [settings]);
  const { branchId } = useActiveBranch();
  const inventoryEnabled = (modules as Record<string, unknown>).shop_inventory !== false;
  const branchMessage = branchBlock !== undefined ? branchBlock : branchId === BRANCH_ALL ? ALL_BRANCHES_SCAN_TEXT : null;
  const { inventory, products } = useBillingCatalog(branchId, inventoryEnabled && orgId !== null);
  const items = useMemo(() => inventory.data?.items ?? [], [inventory.data]);
  const searchMode = inventory.data?.searchMode === true;
  const sector = useAuthStore((s) => s.activeShopSector);
  const menuBilling = usesMenuBilling([sector ?? 'GENERAL'], inventoryEnabled);

  const [cart, setCart] = useState<CartLine[]>([]);
  const [customerName, setCustomerName] = useState('');
  const [customerPhone, setCustomerPhone] = useState('');
  const [customerGstin, setCustomerGstin] = useState('');
  const [selectedCustomer, setSelectedCustomer] = useState<LinkedCustomer | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [adjusting, setAdjusting] = useState<CartLine | null>(null);
  // The scan box's hold on its own text, once the box is on the page.
  const [scanBox, setScanBox] = useState<ScanBoxControl | null>(null);
  // The variant picker adds to the cart, or fills the manual row's stock item.
  const [picker, setPicker] = useState<{ title: string; variants: InventoryItem[]; query: string; forManualRow?: boolean } | null>(null);
  const [manual, setManual] = useState({ name: '', qty: '1', rate: '' });
  const [manualItem, setManualItem] = useState<InventoryItem | null>(null);
  const [inventoryPickOpen, setInventoryPickOpen] = useState(false);
  const [menuChoice, setMenuChoice] = useState<MenuChoice>(MENU_ALL);
  const ownScanRef = useRef<HTMLInputElement>(null);
  const scanRef = scanInputRef ?? ownScanRef;
  const cartRef = useRef(cart);
  useEffect(() => {
    cartRef.current = cart;
  }, [cart]);

  // Every item met since the page opened, for later scans and stock checks; the handlers read the
  // newest through the ref, so they stay the same from scan to scan.
  const [remembered, setRemembered] = useState<ReadonlyMap<string, InventoryItem>>(new Map());
  const rememberedRef = useRef(remembered);
  const index = useMemo(() => buildBarcodeIndex(items), [items]);
  const itemsById = useMemo(() => new Map(items.map((item) => [item.id, item])), [items]);
  const stockRowsFor = useCallback(
    (lines: readonly CartLine[], more: StockRowWanted | null = null) => stockRowsOf(lines, itemsById, rememberedRef.current, more),
    [itemsById],
  );

  const addItem = useCallback(
    (item: InventoryItem) => {
      mergeIntoBarcodeIndex(index, [item]);
      const line = cartLineFromInventoryItem(item, products.data);
      const problem = stockProblemForNewLine(cartRef.current, line, stockRowsFor(cartRef.current, { id: item.id, row: item }), {
        allowNegativeStock: rules.allowNegativeStock,
      });
      rememberedRef.current = new Map(rememberedRef.current).set(item.id, item);
      setRemembered(rememberedRef.current);
      if (problem) {
        setMessage(problem);
        return;
      }
      const next = mergeLineIntoCart(cartRef.current, line);
      cartRef.current = next;
      setCart(next);
      setMessage(null);
    },
    [index, products.data, rules.allowNegativeStock, stockRowsFor],
  );

  const pickForManualRow = useCallback((item: InventoryItem) => {
    setManualItem(item);
    setManual((row) => ({
      ...row,
      name: [item.product?.name?.trim() || item.name, item.variantLabel ?? item.size].filter(Boolean).join(' '),
      rate: item.sellPaise === null ? row.rate : String(paiseToRupees(item.sellPaise)),
    }));
  }, []);

  const openProduct = useCallback(
    async (product: ProductHit, forManualRow = false) => {
      let variants = await fetchProductVariants(product.id);
      if (variants.length === 0) variants = filterInventoryByProduct(items, product.id);
      if (variants.length === 0) setMessage(SEARCH_TEXTS.noVariants);
      else if (variants.length === 1) (forManualRow ? pickForManualRow : addItem)(variants[0]!);
      else setPicker({ title: product.name, variants, query: '', forManualRow });
    },
    [addItem, items, pickForManualRow],
  );

  const handleScan = useCallback(
    async (text: string) => {
      const outcome = await resolveCounterScan({ text, index, inventoryEnabled, branchMessage, lookup: lookupBarcodeOnline });
      if (outcome.kind === 'found') addItem(outcome.item);
      else if (outcome.kind === 'blocked' || outcome.kind === 'miss') setMessage(outcome.message);
      else if (outcome.kind === 'picker' && searchMode) {
        // Most of a large catalogue is not on the counter: the cloud's search names the products.
        const found = await searchProductsOnline(outcome.query, (url) => apiFetch(url)).catch(() => []);
        if (found.length === 1) await openProduct(found[0]!);
        else if (found.length === 0) setMessage(SEARCH_TEXTS.noMatch);
        else {
          // Several: the list under the scan box shows them for this text.
          scanBox?.setText(outcome.query);
          refocusScanInput(scanRef);
          return;
        }
      } else if (outcome.kind === 'picker') {
        const hits = filterProductHits(groupedInventoryProducts(items), outcome.query);
        if (hits.length === 1) await openProduct(hits[0]!);
        else setPicker({ title: SEARCH_TEXTS.pickVariant, variants: items, query: outcome.query });
      }
      // The box let go of this code at its Enter; whatever it holds now is the next code's.
      refocusScanInput(scanRef);
    },
    [addItem, branchMessage, index, inventoryEnabled, items, openProduct, scanBox, scanRef, searchMode],
  );
  // One queue for the page's life, so a later scan never overtakes an earlier one.
  const latestScan = useRef(handleScan);
  useEffect(() => {
    latestScan.current = handleScan;
  }, [handleScan]);
  const queue = useRef<ScanQueue | null>(null);
  const scan = useCallback((code: string) => {
    queue.current ??= createScanQueue((next) => latestScan.current(next));
    void queue.current.push(code).catch(() => undefined);
  }, []);
  useBarcodeWedge({ enabled: picker === null, scanInputRef: scanRef, onScan: scan });

  // A draft younger than half an hour, or the scan page's hand-off, fills a new bill once. A
  // draft whose bill is already stored is dropped instead: a crash right after a save can leave
  // the saved bill's draft behind, and putting it back would invite the same bill again.
  const restored = useRef(false);
  const [draftClientId, setDraftClientId] = useState<{ of: () => string } | null>(null);
  const [restoredClientId, setRestoredClientId] = useState<string | null>(null);
  const identifyDraft = useCallback((clientId: () => string) => setDraftClientId({ of: clientId }), []);
  const [restoreChecked, setRestoreChecked] = useState(0);
  const kindRef = useRef(invoiceKind);
  useEffect(() => {
    kindRef.current = invoiceKind;
  }, [invoiceKind]);
  useEffect(() => {
    if (restored.current || !orgId) return;
    restored.current = true;
    const draft = takeRestorableInvoiceDraft(orgId);
    void (async () => {
      const saved = draft?.clientId ? await isDraftBillSaved(kindRef.current, draft.clientId) : false;
      if (saved) removeInvoiceDraft(orgId);
      else if (draft) {
        setCart(draft.cart);
        setCustomerName(draft.customerName);
        setCustomerPhone(draft.customerPhone);
        setCustomerGstin(draft.customerGstin);
        setRestoredClientId(draft.clientId);
        setMessage(DRAFT_RESTORED_TEXT);
      }
      const handed = takeScanHandOffLine();
      if (handed) {
        setCart((current) => mergeLineIntoCart(current, handed));
        setMessage(`${ADDED_FROM_SCAN_TEXT}: ${handed.name}`);
      }
      setRestoreChecked((n) => n + 1);
    })();
  }, [orgId]);

  useEffect(() => {
    if (!orgId || restoreChecked === 0) return undefined;
    const timer = setTimeout(() => {
      writeInvoiceDraft(orgId, {
        ...readInvoiceDraft({}),
        customerName,
        customerPhone,
        customerGstin,
        selectedCustomerId: selectedCustomer?.id ?? null,
        cart,
        savedAt: Date.now(),
        clientId: draftClientId?.of() ?? null,
      });
    }, INVOICE_DRAFT_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [orgId, cart, customerName, customerPhone, customerGstin, selectedCustomer, restoreChecked, draftClientId]);

  // The menu's chips narrow every list by the product's category and sub-category.
  const categories = useQuery({
    queryKey: ['shop', 'categories', branchId],
    queryFn: async () => readMenuCategories(await apiFetch('/api/v1/shop/categories')),
    enabled: menuBilling && orgId !== null,
    staleTime: 60_000,
  });
  const productCategory = useMemo(() => {
    const out = new Map<string, { categoryKey?: string | null; subCategoryKey?: string | null }>();
    for (const item of items) {
      const key = productKeyOf(item);
      if (!out.has(key)) out.set(key, products.data?.get(key) ?? { categoryKey: item.product?.categoryKey ?? null, subCategoryKey: null });
    }
    for (const [key, product] of products.data ?? []) if (!out.has(key)) out.set(key, product);
    return out;
  }, [items, products.data]);
  const keepProduct = useMemo(
    () => (menuBilling && menuChoice.category !== null ? (key: string) => inMenuChoice(productCategory.get(key), menuChoice) : undefined),
    [menuBilling, menuChoice, productCategory],
  );
  const menuTiles = useMemo(() => {
    if (!menuBilling) return [];
    const all = groupedInventoryProducts(items);
    return (keepProduct ? all.filter((p) => keepProduct(p.id)) : all).slice(0, 60);
  }, [items, keepProduct, menuBilling]);

  const stepQty = useCallback(
    (line: CartLine, change: number) => {
      const result = changeLineQty(cartRef.current, line.id, change, stockRowsFor(cartRef.current), { allowNegativeStock: rules.allowNegativeStock });
      if (result.ok) setCart(result.cart);
      else setMessage(result.message);
      // The counter goes straight back to scanning after a quantity step.
      if (view === 'counter') refocusScanInput(scanRef);
    },
    [rules.allowNegativeStock, scanRef, stockRowsFor, view],
  );
  const canAdjust = useCallback((line: CartLine) => canAdjustLine(line, rules.allowPerLineBillDiscount), [rules.allowPerLineBillDiscount]);

  const addManual = () => {
    if (branchMessage) {
      setMessage(branchMessage);
      return;
    }
    const result = buildManualLine({
      name: manual.name,
      qtyText: manual.qty,
      rateText: manual.rate,
      cart,
      allowBlankManualItemName: rules.allowBlankManualItemName,
      item: manualItem ? manualRowItemOf(manualItem, products.data?.get(productKeyOf(manualItem))?.itemKind) : null,
      inventory: stockRowsFor(cart, manualItem ? { id: manualItem.id } : null),
      stock: { allowNegativeStock: rules.allowNegativeStock },
    });
    if (!result.ok) {
      setMessage(result.message);
      return;
    }
    setCart(mergeLineIntoCart(cart, result.line));
    setManual({ name: '', qty: '1', rate: '' });
    setManualItem(null);
    setMessage(null);
  };

  const selectCustomer = useCallback((customer: LinkedCustomer | null) => {
    setSelectedCustomer(customer);
    if (!customer) return;
    if (customer.phone) setCustomerPhone(customer.phone.replace(/\D/g, '').slice(-10));
    if (customer.gstin) setCustomerGstin(customer.gstin);
  }, []);

  // A fresh bill puts the cashier back in the scan box, once the cleared bill is on screen.
  const [freshBills, setFreshBills] = useState(0);
  useEffect(() => {
    if (freshBills > 0) refocusScanInput(scanRef);
  }, [freshBills, scanRef]);
  const resetBill = useCallback(() => {
    // The bill is saved, held or given up: its stored draft goes now, not with the next write a
    // moment later, which a page left at once would never make (and the bill would come back).
    if (orgId) removeInvoiceDraft(orgId);
    setCart([]);
    setCustomerName('');
    setCustomerPhone('');
    setCustomerGstin('');
    setSelectedCustomer(null);
    setManual({ name: '', qty: '1', rate: '' });
    setManualItem(null);
    setMessage(null);
    setFreshBills((n) => n + 1);
  }, [orgId]);

  const loadBill = useCallback((next: LoadedBill) => {
    setCart(next.cart);
    setCustomerName(next.customerName);
    setCustomerPhone(next.customerPhone);
    setCustomerGstin(next.customerGstin);
    // The bill keeps its link to the customer record, not only the name and mobile it showed:
    // the mobile alone may no longer find that customer (changed since, or never stored).
    setSelectedCustomer(
      next.customerId
        ? { id: next.customerId, name: next.customerName, phone: next.customerPhone || null, gstin: next.customerGstin || null, lastBillingAddress: null }
        : null,
    );
    setMessage(null);
    setFreshBills((n) => n + 1);
  }, []);
  const clearScan = useCallback(() => scanBox?.clear(), [scanBox]);
  const pickHit = useCallback((hit: ProductHit) => void openProduct(hit), [openProduct]);
  const noPicture = useCallback(() => setMessage('No barcode found in the picture'), []);
  // Kept as it is between renders, so the scan box is not drawn again for a line added.
  const scanBoxAside = useMemo(
    () => (
      <>
        <CameraScanButton scanInputRef={scanRef} onCode={scan} onNothingFound={noPicture} />
        {scanAside}
      </>
    ),
    [noPicture, scan, scanAside, scanRef],
  );

  // Another branch: its stock, numbers and payment accounts, and a bill started afresh.
  const queryClient = useQueryClient();
  useEffect(
    () =>
      subscribeBranchChanged(() => {
        rememberedRef.current = new Map();
        setRemembered(rememberedRef.current);
        resetBill();
        forgetBillNumberPreviews();
        void queryClient.invalidateQueries({ queryKey: ['shop', 'inventory'] });
        void queryClient.invalidateQueries({ queryKey: ['shop', 'staff-upi'] });
        void queryClient.invalidateQueries({ queryKey: ['shop', 'bill-counter'] });
      }),
    [queryClient, resetBill],
  );

  const warning = negativeStockWarning(cart, stockRowsOf(cart, itemsById, remembered), rules.allowNegativeStock);
  const totalQty = cartSaleLinesTotalQty(cart);
  const total = cart.reduce((sum, line) => sum + lineTotal(line), 0);

  return (
    <div className="grid gap-4 lg:grid-cols-[minmax(0,1fr)_20rem]" data-testid="counter-bill" data-invoice-kind={invoiceKind}>
      <div className="grid min-w-0 content-start gap-3">
        {top}
        <ScanBox
          control={setScanBox}
          scanRef={scanRef}
          items={items}
          searchMode={searchMode}
          keep={keepProduct}
          searchesProducts={inventoryEnabled}
          onScan={scan}
          onPickProduct={pickHit}
          onEmptyEnter={onEmptyEnter}
          aside={scanBoxAside}
        />
        {menuBilling ? (
          <>
            <MenuChips categories={categories.data ?? []} choice={menuChoice} onChoose={setMenuChoice} />
            <MenuItemTiles
              products={menuTiles}
              onPick={(product) => {
                if (branchMessage) setMessage(branchMessage);
                else void openProduct(product);
              }}
            />
          </>
        ) : null}
        {message ? (
          <p role="status" className="rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900 dark:bg-amber-950 dark:text-amber-100" data-testid="bill-message">
            {message}
          </p>
        ) : null}
        {warning ? <p className="text-sm text-amber-700">{warning}</p> : null}
        <Card>
          <CardContent className="p-0">
            <CartTable
              cart={cart}
              columns={view}
              onStep={stepQty}
              onAdjustLine={setAdjusting}
              canAdjust={canAdjust}
              {...(onEditExchangeLine ? { onEditExchangeLine } : {})}
            />
          </CardContent>
        </Card>
        <form
          className="grid grid-cols-[minmax(0,1fr)_5rem_6rem_auto] gap-2"
          aria-label="Manual item"
          onSubmit={(event) => {
            event.preventDefault();
            addManual();
          }}
        >
          <Input aria-label="Item name" placeholder="Item name" value={manual.name} onChange={(e) => setManual({ ...manual, name: e.target.value })} />
          <Input aria-label="Qty" placeholder="Qty" inputMode="decimal" value={manual.qty} onChange={(e) => setManual({ ...manual, qty: e.target.value })} />
          <Input aria-label="Rate" placeholder="Rate" inputMode="decimal" value={manual.rate} onChange={(e) => setManual({ ...manual, rate: e.target.value })} />
          <Button type="submit" variant="secondary">
            Add
          </Button>
          {view === 'full' && inventoryEnabled ? (
            <div className="col-span-full flex flex-wrap items-center gap-2 text-sm">
              <Button type="button" variant="outline" size="sm" onClick={() => setInventoryPickOpen(true)}>
                {SEARCH_TEXTS.selectFromInventory}
              </Button>
              {manualItem ? (
                <span className="flex items-center gap-1 text-muted-foreground" data-testid="manual-row-item">
                  {manualItem.product?.name?.trim() || manualItem.name}
                  {manualItem.variantLabel || manualItem.size ? ` · ${manualItem.variantLabel ?? manualItem.size}` : ''}
                  <Button type="button" variant="ghost" size="sm" aria-label="Remove the picked stock item" onClick={() => setManualItem(null)}>
                    ×
                  </Button>
                </span>
              ) : null}
            </div>
          ) : null}
        </form>
        {inventoryPickOpen ? (
          <Dialog open onOpenChange={(open) => (open ? undefined : setInventoryPickOpen(false))}>
            <DialogContent className="max-w-lg">
              <DialogTitle>{SEARCH_TEXTS.selectFromInventory}</DialogTitle>
              <DialogDescription>{SEARCH_TEXTS.manualRowPick}</DialogDescription>
              <InventoryProductSearch
                autoFocus
                onProductSelect={(product) => {
                  setInventoryPickOpen(false);
                  void openProduct(product, true);
                }}
              />
            </DialogContent>
          </Dialog>
        ) : null}
      </div>
      <div className="grid content-start gap-3">
        <Card>
          <CardContent className="grid gap-3 p-4">
            <h2 className="text-sm font-semibold">Customer</h2>
            <BillCustomerPicker
              counterCompact={view === 'counter'}
              mobileOnBillRequiresName={rules.requireCustomerNameWhenPhone}
              showGstin={invoiceKind === 'TAX'}
              customerName={customerName}
              customerPhone={customerPhone}
              customerGstin={customerGstin}
              selectedCustomerId={selectedCustomer?.id ?? null}
              linkedCustomerDisplayName={selectedCustomer?.name ?? null}
              counterRequireNameWithPhone={rules.requireCustomerNameWhenPhone}
              membershipOnBill={membershipOnBill}
              onCustomerNameChange={setCustomerName}
              onCustomerPhoneChange={setCustomerPhone}
              onCustomerGstinChange={setCustomerGstin}
              onSelectCustomer={selectCustomer}
            />
          </CardContent>
        </Card>
        {showTotal ? (
          <Card>
            <CardContent className="flex items-baseline justify-between p-4">
              <span className="text-sm text-muted-foreground" data-testid="bill-qty">
                {formatCartTotalQtyLabel(totalQty)}
              </span>
              <span className="text-xl font-semibold tabular-nums" data-testid="bill-total">
                {formatRupees(total)}
              </span>
            </CardContent>
          </Card>
        ) : null}
        {/* Tender, offers, save and hold are added here by their own panels. */}
        {renderPanels?.({
          cart,
          customerName,
          customerPhone,
          customerGstin,
          selectedCustomer,
          setCart,
          resetBill,
          loadBill,
          clearScan,
          identifyDraft,
          restoredClientId,
          catalogueSearchMode: searchMode,
          inventoryEnabled,
        })}
      </div>
      {picker ? (
        <VariantPicker
          title={picker.title}
          variants={picker.variants}
          initialQuery={picker.query}
          onPick={(item) => {
            setPicker(null);
            if (picker.forManualRow) pickForManualRow(item);
            else {
              addItem(item);
              refocusScanInput(scanRef);
            }
          }}
          onClose={() => {
            setPicker(null);
            refocusScanInput(scanRef);
          }}
        />
      ) : null}
      {adjusting ? (
        <LineAdjustDialog
          key={adjusting.id}
          line={adjusting}
          allowPerLineBillDiscount={rules.allowPerLineBillDiscount}
          onClose={() => {
            setAdjusting(null);
            refocusScanInput(scanRef);
          }}
          onSave={(adjusted) => {
            setCart(cartRef.current.map((line) => (line.id === adjusted.id ? adjusted : line)));
            setAdjusting(null);
            refocusScanInput(scanRef);
          }}
        />
      ) : null}
    </div>
  );
}
