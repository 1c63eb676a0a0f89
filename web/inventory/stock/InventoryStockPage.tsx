'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Eye, Plus, Printer, X } from 'lucide-react';
import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { apiFetch } from '@/foundation/api';
import { useSyncEnded } from '@/local-first/sync';
import { hasPermission, isWholesaleVertical } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopRouter } from '@/foundation/shell';
import { Button, DesktopOnlyNote, PageContainer, PageHeader, TwoColumn, useToast } from '@/foundation/ui';
import { catalogCategoryLabel, catalogSubCategoryLabel } from '../categories/categoryTree';
import { readShopCategoryList } from '../categories/shopCategoryList';
import { readCatalogProducts, type CatalogProduct } from '../records/catalogProduct';
import type { InventoryItem } from '../records/inventoryItem';
import { inventoryFieldsForSectors, variantsExpectedForSectors } from '../sectors/sectorCapabilities';
import { addItemLabelForKind, defaultItemKindForSectors } from '../sectors/itemKinds';
import { ProductFormDialog, productSavedText, viewExistingText } from '../products/ProductFormDialog';
import { WholesaleCatalogDialog } from '../products/WholesaleCatalogDialog';
import { BarcodePrintDialog } from '../labels/BarcodePrintDialog';
import { useLabelBranding } from '../labels/useLabelSetup';
import { VariantLabelDialog } from '../labels/VariantLabelDialog';
import { InventoryToolsDialog } from '../tools/InventoryToolsDialog';
import { AddCategoryDialog } from './AddCategoryDialog';
import { InventoryInsightsPanel } from './InventoryInsightsPanel';
import { INVENTORY_PAGE_TEXTS as T, InventoryMoreOptions } from './InventoryMoreOptions';
import { catalogFailureText, productsQueryKey, refreshCatalog, sendJson, sendStockStep } from './catalogApi';
import { barcodeGeneratedText, MAINTENANCE_TEXTS } from './maintenance';
import { ProductStockList } from './ProductStockList';
import type { LabelLookup } from './stockList';
import { AddVariantsDialog, DeleteConfirmDialog, EditProductDialog, EditVariantDialog, ItemHistorySheet } from './StockDialogs';
import { STOCK_STEP_FAILED, useStockSteps } from './useStockSteps';

type Open =
  | { kind: 'add-product' }
  | { kind: 'add-variants'; product: CatalogProduct }
  | { kind: 'edit-product'; product: CatalogProduct }
  | { kind: 'edit-variant'; item: InventoryItem; product: CatalogProduct }
  | { kind: 'delete-variant'; item: InventoryItem }
  | { kind: 'delete-product'; product: CatalogProduct }
  | { kind: 'history'; item: InventoryItem }
  | { kind: 'tools' }
  | { kind: 'add-category' }
  | { kind: 'print-barcodes' }
  | { kind: 'label'; item: InventoryItem }
  | null;

/** The inventory route: the stock list with "Add product" and the maintenance dialogs. */
export interface InventoryStockPageProps {
  /** The camera scanner for the label dialog's quick add, where the page has one. */
  cameraScanner?: (onCode: (code: string) => void) => ReactNode;
  /** The counter's read-only staff mode: stock can be searched and looked at, never changed. */
  cashierMode?: boolean;
}

export function InventoryStockPage({ cameraScanner, cashierMode = false }: InventoryStockPageProps = {}) {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const role = useAuthStore((s) => s.role);
  const sector = useAuthStore((s) => s.activeShopSector);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const client = useQueryClient();
  const { toast } = useToast();
  const router = useShopRouter();
  const [open, setOpen] = useState<Open>(null);
  const readOnly = cashierMode || !hasPermission(role, 'shop.inventory.manage');
  // The sentence of the last action that went through, until dismissed or replaced.
  const [notice, setNotice] = useState<string | null>(null);
  const sectors = useMemo(() => [sector ?? 'GENERAL'], [sector]);
  const wholesale = isWholesaleVertical(businessType);
  const { branding, orgSettings } = useLabelBranding();

  const products = useQuery({
    queryKey: productsQueryKey(orgId ?? ''),
    queryFn: async () => readCatalogProducts(await apiFetch('/api/v1/shop/products')),
    enabled: !!orgId,
  });
  const categories = useQuery({
    queryKey: ['org', orgId ?? '', 'shop', 'categories'],
    queryFn: async () => readShopCategoryList(await apiFetch('/api/v1/shop/categories')),
    enabled: !!orgId,
    staleTime: 60_000,
  });
  const categoryList = useMemo(() => categories.data?.categories ?? [], [categories.data]);
  const labels = useMemo<LabelLookup>(
    () => ({
      category: (key) => {
        if (!key) return 'Uncategorized';
        // The stand-in's list may carry the key as its label; the built-in name reads better then.
        const own = categoryList.find((c) => c.key === key)?.label;
        return own && own !== key ? own : (catalogCategoryLabel(key) ?? key);
      },
      subCategory: (categoryKey, key) => {
        if (!key) return null;
        const own = categoryList.find((c) => c.key === categoryKey)?.subcategories.find((s) => s.key === key)?.label;
        return own && own !== key ? own : (catalogSubCategoryLabel(categoryKey, key) ?? key);
      },
    }),
    [categoryList],
  );

  const refresh = useCallback(() => (orgId ? refreshCatalog(client, orgId) : Promise.resolve()), [client, orgId]);
  const failed = useCallback(
    (error: unknown) => toast({ title: catalogFailureText(error, STOCK_STEP_FAILED), variant: 'destructive' }),
    [toast],
  );
  const steps = useStockSteps(sendStockStep, refresh, failed);
  // A step made while the cloud was away reaches it with the synchronisation; the list read in
  // the meantime may hold the cloud's older figure.
  useSyncEnded(() => void refresh());

  const write = async (run: () => Promise<unknown>, fallback: string, success?: string) => {
    try {
      await run();
      await refresh();
      if (success) setNotice(success);
    } catch (error) {
      toast({ title: catalogFailureText(error, fallback), variant: 'destructive' });
      throw error;
    }
  };

  const close = () => setOpen(null);
  const generateBarcode = (item: InventoryItem) =>
    void write(
      () => sendJson('/api/v1/shop/inventory', 'PATCH', { itemId: item.id, generateBarcode: true }),
      MAINTENANCE_TEXTS.barcodeFailed,
      barcodeGeneratedText(item.displayName || item.name),
    ).catch(() => undefined);
  const addLabel = addItemLabelForKind(defaultItemKindForSectors(sectors));

  return (
    <PageContainer width="wide">
      <PageHeader
        title="Inventory"
        description={cashierMode ? T.cashierDescription : T.description}
        actions={
          !readOnly && (
            <div className="flex flex-wrap gap-2">
              {!wholesale && (
                <Button variant="outline" onClick={() => setOpen({ kind: 'print-barcodes' })}>
                  <Printer className="mr-1 h-4 w-4" />
                  Print barcodes
                </Button>
              )}
              <InventoryMoreOptions
                onStockReport={() => router.push('inventory/report')}
                onAddCategory={() => setOpen({ kind: 'add-category' })}
                onTools={() => setOpen({ kind: 'tools' })}
              />
              <Button onClick={() => setOpen({ kind: 'add-product' })}>
                <Plus className="mr-1 h-4 w-4" />
                {addLabel}
              </Button>
            </div>
          )
        }
      />
      {cashierMode && (
        <div role="note" className="mb-4 flex items-center gap-2 rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100">
          <Eye className="h-4 w-4 shrink-0" aria-hidden />
          {T.cashierBanner}
        </div>
      )}
      {!readOnly && <DesktopOnlyNote feature={T.desktopFeature} className="mb-4" />}
      {notice && (
        <div role="status" className="mb-4 flex items-center justify-between gap-3 rounded-md border border-emerald-300 bg-emerald-50 px-3 py-2 text-sm text-emerald-900 dark:border-emerald-800 dark:bg-emerald-950 dark:text-emerald-100">
          <span>{notice}</span>
          <Button variant="ghost" size="sm" onClick={() => setNotice(null)}>
            <X className="mr-1 h-4 w-4" aria-hidden />
            {T.dismiss}
          </Button>
        </div>
      )}
      <TwoColumn
        sidePosition="right"
        side={<InventoryInsightsPanel stacked />}
        main={
      <ProductStockList
        products={products.data ?? []}
        categories={categoryList}
        labels={labels}
        loading={products.isLoading}
        readOnly={readOnly}
        wholesale={wholesale}
        quantityOf={(item) => steps.quantityOf(item.id, item.quantity)}
        onStep={(item, delta) => steps.step(item.id, item.quantity, delta)}
        onAddVariants={(product) => setOpen({ kind: 'add-variants', product })}
        onEditProduct={(product) => setOpen({ kind: 'edit-product', product })}
        onDeleteProduct={(product) => setOpen({ kind: 'delete-product', product })}
        onEditVariant={(item, product) => setOpen({ kind: 'edit-variant', item, product })}
        onDeleteVariant={(item) => setOpen({ kind: 'delete-variant', item })}
        onHistory={(item) => setOpen({ kind: 'history', item })}
        onPrintLabel={wholesale ? undefined : (item) => setOpen({ kind: 'label', item })}
        onSetUpBarcode={generateBarcode}
      />
        }
      />
      {open?.kind === 'add-product' && wholesale && (
        <WholesaleCatalogDialog
          categories={categoryList}
          sectors={sectors}
          onClose={close}
          onSaved={async (message) => {
            await refresh();
            setNotice(message);
          }}
        />
      )}
      {open?.kind === 'add-product' && !wholesale && orgId && (
        <ProductFormDialog
          open
          orgId={orgId}
          categories={categoryList}
          attributeFields={inventoryFieldsForSectors(sectors)}
          variantsExpected={variantsExpectedForSectors(sectors)}
          sectors={sectors}
          wholesale={wholesale}
          onClose={close}
          onCreated={async (name, count) => {
            await refresh();
            setNotice(productSavedText(name, count));
          }}
          onViewExisting={(_id, name) => toast({ title: viewExistingText(name) })}
        />
      )}
      {open?.kind === 'add-variants' && (
        <AddVariantsDialog
          product={open.product}
          failureText={catalogFailureText}
          onClose={close}
          onDone={(text) => {
            setNotice(text);
            close();
          }}
          onSubmit={async (body) => {
            const answer = await sendJson<{ variants?: unknown[] }>(`/api/v1/shop/products/${encodeURIComponent(open.product.id ?? '')}`, 'POST', body);
            await refresh();
            return answer.variants?.length ?? body.variants.length;
          }}
        />
      )}
      {open?.kind === 'edit-product' && (
        <EditProductDialog
          product={open.product}
          categories={categoryList}
          failureText={catalogFailureText}
          onClose={close}
          onSubmit={async (body) => {
            await sendJson(`/api/v1/shop/products/${encodeURIComponent(open.product.id ?? '')}`, 'PATCH', body);
            await refresh();
          }}
        />
      )}
      {open?.kind === 'edit-variant' && (
        <EditVariantDialog
          item={open.item}
          product={open.product}
          failureText={catalogFailureText}
          onClose={close}
          onSubmit={async (body) => {
            await sendJson('/api/v1/shop/inventory', 'PATCH', body);
            await refresh();
          }}
        />
      )}
      {open?.kind === 'delete-variant' && (
        <DeleteConfirmDialog
          title={`Delete ${open.item.displayName || open.item.name}?`}
          description="This removes only this size. Past sales stay on record."
          onClose={close}
          onConfirm={() =>
            write(() => sendJson('/api/v1/shop/inventory', 'DELETE', { itemId: open.item.id }), MAINTENANCE_TEXTS.variantDeleteFailed)
          }
        />
      )}
      {open?.kind === 'delete-product' && (
        <DeleteConfirmDialog
          title={`Delete ${open.product.name}?`}
          description={`This removes the product and all ${open.product.variants.length} of its variants. Past sales stay on record.`}
          onClose={close}
          onConfirm={() =>
            write(
              () => sendJson(`/api/v1/shop/products/${encodeURIComponent(open.product.id ?? '')}`, 'DELETE', {}),
              MAINTENANCE_TEXTS.productDeleteFailed,
            )
          }
        />
      )}
      {open?.kind === 'print-barcodes' && <BarcodePrintDialog branding={branding} orgSettings={orgSettings} cameraScanner={cameraScanner} onClose={close} />}
      {open?.kind === 'label' && (
        <VariantLabelDialog
          item={open.item}
          branding={branding}
          orgSettings={orgSettings}
          onGenerateBarcode={() => {
            generateBarcode(open.item);
            close();
          }}
          onClose={close}
        />
      )}
      {open?.kind === 'add-category' && (
        <AddCategoryDialog
          categories={categoryList}
          sectors={sectors}
          onClose={close}
          onAdded={async (text) => {
            await categories.refetch();
            setNotice(text);
          }}
        />
      )}
      {open?.kind === 'history' && <ItemHistorySheet item={open.item} onClose={close} />}
      {open?.kind === 'tools' && (
        <InventoryToolsDialog
          items={(products.data ?? []).flatMap((p) => p.variants)}
          sectors={sectors}
          categories={categoryList.map((c) => ({ key: c.key, label: labels.category(c.key) }))}
          labels={{ category: (key) => labels.category(key), subCategory: (c, key) => labels.subCategory(c, key) }}
          wholesale={wholesale}
          canMerge={role === 'OWNER' || role === 'PARTNER'}
          onChanged={refresh}
          onClose={close}
        />
      )}
    </PageContainer>
  );
}
