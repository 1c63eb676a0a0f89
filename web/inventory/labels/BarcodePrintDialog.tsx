'use client';

import { Plus, Trash2 } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { apiFetch, isApiClientError } from '@/foundation/api';
import { hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, Label, useToast } from '@/foundation/ui';
import type { ShopLabelBranding } from '@/counter/settings';
import { printLabelBatch, totalBatchLabelCount } from '@/printing/labels';
import { directPrintUserMessage } from '@/printing/runtime';
import { ProductVariantPicker } from '../pickers/ProductVariantPicker';
import { VariantSearchPicker } from '../pickers/VariantSearchPicker';
import { variantOptionText } from '../pickers/variantOption';
import { readInventoryItem, readInventoryItems, type InventoryItem } from '../records/inventoryItem';
import { catalogFailureText } from '../stock/catalogApi';
import {
  addVariantToRows,
  BATCH_LABEL_TEXTS as T,
  batchSentText,
  batchSummaryText,
  canPrintBatch,
  copiesFromInput,
  emptyBatchRow,
  printableRows,
  rowForVariant,
  type BatchLabelRow,
} from './batchRows';
import type { BarcodeLabelSize } from './labelFieldDefaults';
import { ShopBarcodeLabelSettingsPopover } from './ShopBarcodeLabelSettingsPopover';
import { useDeviceLabelSettings, variantLabelData } from './useLabelSetup';
import { LabelSizeButtons } from './VariantLabelDialog';

export interface InitialLabelRow {
  inventoryItemId: string;
  copies: number;
}

export interface BarcodePrintDialogProps {
  branding: ShopLabelBranding;
  orgSettings: unknown;
  /** Rows to load on opening, as the purchase voucher sends its stock lines. */
  initialRows?: readonly InitialLabelRow[];
  /** The camera scanner button, given by the page that has one. */
  cameraScanner?: (onCode: (code: string) => void) => ReactNode;
  onClose: () => void;
}

async function loadVariant(id: string): Promise<InventoryItem | null> {
  const answer = await apiFetch<{ variant?: unknown }>(`/api/v1/shop/picker/variants/${encodeURIComponent(id)}`);
  return readInventoryItem(answer?.variant);
}

async function searchVariants(q: string): Promise<InventoryItem[]> {
  const answer = await apiFetch<{ data?: unknown } | unknown[]>(`/api/v1/shop/inventory?q=${encodeURIComponent(q)}&limit=12`);
  return readInventoryItems(Array.isArray(answer) ? answer : (answer as { data?: unknown })?.data);
}

/** Labels for many variants at once, two across the roll. */
export function BarcodePrintDialog({ branding, orgSettings, initialRows, cameraScanner, onClose }: BarcodePrintDialogProps) {
  const { toast } = useToast();
  const role = useAuthStore((s) => s.role);
  const [size, setSize] = useState<BarcodeLabelSize>('small');
  const [settings, setSettings] = useDeviceLabelSettings(orgSettings);
  const [rows, setRows] = useState<BatchLabelRow[]>(() => [emptyBatchRow()]);
  const [loading, setLoading] = useState(() => (initialRows?.length ?? 0) > 0);
  const [printing, setPrinting] = useState(false);
  const [saving, setSaving] = useState(false);
  const [scan, setScan] = useState('');
  const [scanError, setScanError] = useState<string | null>(null);
  const [searchKey, setSearchKey] = useState(0);
  const sending = useRef(false);
  const initial = useRef(initialRows);

  useEffect(() => {
    const wanted = initial.current ?? [];
    if (wanted.length === 0) return;
    let live = true;
    void Promise.allSettled(wanted.map((row) => loadVariant(row.inventoryItemId))).then((answers) => {
      if (!live) return;
      const loaded = answers.flatMap((answer, i) =>
        answer.status === 'fulfilled' && answer.value ? [rowForVariant(answer.value, wanted[i]?.copies ?? 1)] : [],
      );
      setRows(loaded.length > 0 ? loaded : [emptyBatchRow()]);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, []);

  const update = (key: string, change: Partial<BatchLabelRow>) => setRows((all) => all.map((row) => (row.key === key ? { ...row, ...change } : row)));
  const addFound = (variant: InventoryItem) => setRows((all) => addVariantToRows(all, variant));

  const lookUp = async (raw: string) => {
    const code = raw.trim().toUpperCase();
    if (!code) return;
    setScanError(null);
    try {
      const item = readInventoryItem(await apiFetch(`/api/v1/shop/inventory/lookup?barcode=${encodeURIComponent(code)}`));
      if (!item) throw new Error(T.notFound);
      addFound(item);
      setScan('');
    } catch (error) {
      setScanError(isApiClientError(error) && error.status !== 404 ? catalogFailureText(error, T.notFound) : T.notFound);
    }
  };

  const previewData = useMemo(() => {
    const first = rows.find((row) => row.variant && (row.variant.barcode ?? '').trim() !== '');
    return first?.variant ? variantLabelData(first.variant, branding, size, settings, orgSettings) : null;
  }, [rows, branding, size, settings, orgSettings]);

  const print = async () => {
    if (sending.current || !canPrintBatch(rows, loading)) return;
    sending.current = true;
    setPrinting(true);
    const items = printableRows(rows).map((row) => ({
      copies: row.copies,
      data: variantLabelData(row.variant, branding, size, settings, orgSettings),
    }));
    try {
      await printLabelBatch(size, items, orgSettings);
      toast({ title: T.sent, description: batchSentText(totalBatchLabelCount(items), items.length), variant: 'success' });
      onClose();
    } catch (error) {
      toast({ title: T.failed, description: directPrintUserMessage(error), variant: 'destructive' });
    } finally {
      sending.current = false;
      setPrinting(false);
    }
  };

  const saveDefaults = async () => {
    setSaving(true);
    try {
      const answer = await apiFetch<{ settings?: unknown }>('/api/v1/organizations', {
        method: 'PATCH',
        body: JSON.stringify({ settings: { shop: { barcodeLabel: { small: settings.small, full: settings.full } } } }),
      });
      if (answer?.settings !== undefined) useAuthStore.setState({ activeOrgSettings: answer.settings });
      toast({ title: T.savedDefault, description: T.savedDefaultText, variant: 'success' });
    } catch {
      toast({ title: T.saveDefaultFailed, variant: 'destructive' });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[90vh] max-w-3xl overflow-y-auto" data-testid="barcode-print-dialog">
        <DialogHeader>
          <DialogTitle>{T.title}</DialogTitle>
          <DialogDescription>{T.description}</DialogDescription>
        </DialogHeader>
        <div className="flex flex-wrap items-center justify-between gap-2">
          <LabelSizeButtons size={size} onChange={setSize} />
          <ShopBarcodeLabelSettingsPopover size={size} settings={settings} onChange={setSettings} previewData={previewData} />
        </div>

        <section className="space-y-2 rounded-md border p-3">
          <p className="text-sm font-medium">{T.quickAdd}</p>
          <div className="grid gap-3 md:grid-cols-2">
            <div className="space-y-1">
              <Label htmlFor="label-scan">{T.scan}</Label>
              <div className="flex gap-2">
                <Input
                  id="label-scan"
                  autoComplete="off"
                  placeholder={T.scanPlaceholder}
                  value={scan}
                  className="uppercase placeholder:normal-case"
                  onChange={(e) => {
                    setScan(e.target.value.toUpperCase());
                    setScanError(null);
                  }}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter') {
                      e.preventDefault();
                      void lookUp(scan);
                    }
                  }}
                />
                {cameraScanner?.((code) => void lookUp(code))}
              </div>
              {scanError && (
                <p role="alert" className="text-sm text-destructive">
                  {scanError}
                </p>
              )}
            </div>
            <div className="space-y-1">
              <Label>{T.search}</Label>
              <VariantSearchPicker
                key={searchKey}
                search={searchVariants}
                requireQuery
                maxResults={12}
                onSelect={(variant) => {
                  addFound(variant);
                  setSearchKey((k) => k + 1);
                }}
              />
            </div>
          </div>
        </section>

        {loading ? (
          <p className="text-sm text-muted-foreground">{T.loadingInitial}</p>
        ) : (
          <div className="space-y-2" data-testid="label-rows">
            {rows.map((row) => (
              <div key={row.key} className="grid items-start gap-2 rounded-md border p-2 sm:grid-cols-[1fr_6rem_auto]" data-testid="label-row">
                {/* The product button keeps room for its name beside the variant list. */}
                <div className="min-w-0 space-y-1 [&>div>button]:w-52 [&>div>button]:shrink-0">
                  <ProductVariantPicker
                    productId={row.productId}
                    variantId={row.variant?.id ?? null}
                    productLabel={row.productName}
                    inline
                    onProductChange={(id, product) => update(row.key, { productId: id, productName: product?.name ?? null })}
                    onVariantChange={(id, variant) => {
                      if (id === null) update(row.key, { variant: null });
                      else if (variant) update(row.key, { variant });
                    }}
                  />
                  {row.variant && (
                    <p className="truncate text-xs text-muted-foreground" data-testid="label-row-hint">
                      {(row.variant.barcode ?? '').trim() ? variantOptionText(row.variant) : T.noBarcode}
                    </p>
                  )}
                </div>
                <Input
                  aria-label="Copies"
                  type="number"
                  inputMode="numeric"
                  min={1}
                  max={500}
                  value={row.copies ?? ''}
                  onChange={(e) => update(row.key, { copies: copiesFromInput(e.target.value) })}
                />
                <Button
                  type="button"
                  variant="ghost"
                  size="icon"
                  aria-label="Remove row"
                  disabled={rows.length <= 1}
                  onClick={() => setRows((all) => (all.length <= 1 ? all : all.filter((r) => r.key !== row.key)))}
                >
                  <Trash2 className="h-4 w-4" />
                </Button>
              </div>
            ))}
            <Button type="button" variant="outline" size="sm" onClick={() => setRows((all) => [...all, emptyBatchRow()])}>
              <Plus className="mr-1 h-4 w-4" />
              {T.addItem}
            </Button>
          </div>
        )}

        <div className="flex flex-wrap items-center justify-between gap-2 border-t pt-3">
          <p className="text-sm font-medium" data-testid="label-summary">
            {batchSummaryText(rows)}
          </p>
          <div className="flex flex-wrap gap-2">
            {hasPermission(role, 'org.manage') && (
              <Button type="button" variant="outline" disabled={saving} onClick={() => void saveDefaults()}>
                {T.saveDefault}
              </Button>
            )}
            <Button type="button" disabled={!canPrintBatch(rows, loading || printing)} onClick={() => void print()}>
              {T.print}
            </Button>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}
