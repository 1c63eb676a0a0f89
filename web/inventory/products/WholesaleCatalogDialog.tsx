'use client';

import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { apiFetch, isApiClientError } from '@/foundation/api';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Switch } from '@/foundation/ui';
import type { ShopCategoryEntry } from '../categories/shopCategoryList';
import { productFormExamplesForSectors } from '../sectors/productFormExamples';
import { CategoryPicker } from './CategoryPicker';
import { FormField } from './formParts';
import { normalizePartNumberInput, WHOLESALE_PACK_PRESETS } from './partNumbers';
import {
  blankWholesaleRow,
  initialWholesaleCatalog,
  rowCartonCode,
  rowPart,
  validateWholesaleCatalog,
  WHOLESALE_CATALOG_TEXTS,
  wholesaleCatalogRequest,
  wholesaleSavedText,
  wholesaleSuffixInput,
  withDefaultBox,
  withoutRow,
  type WholesaleCatalogState,
  type WholesaleRow,
} from './wholesaleCatalog';

export interface WholesaleCatalogDialogProps {
  categories: readonly ShopCategoryEntry[];
  sectors?: readonly string[];
  onClose: () => void;
  /** After a save, with the sentence to show. */
  onSaved: (message: string) => void | Promise<void>;
}


/** A wholesale organisation's catalogue entry: one product, a row per colour or variant with its part and box. */
export function WholesaleCatalogDialog({ categories, sectors, onClose, onSaved }: WholesaleCatalogDialogProps) {
  const examples = productFormExamplesForSectors(sectors ?? ['GENERAL']);
  const [form, setForm] = useState<WholesaleCatalogState>(() => initialWholesaleCatalog(categories[0]?.key ?? null));
  const [warning, setWarning] = useState<string | null>(null);
  const [pending, setPending] = useState(false);
  const set = <K extends keyof WholesaleCatalogState>(key: K, value: WholesaleCatalogState[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setRow = (rowId: string, patch: Partial<WholesaleRow>) =>
    setForm((f) => ({ ...f, rows: f.rows.map((r) => (r.rowId === rowId ? { ...r, ...patch } : r)) }));

  const save = async () => {
    const problem = validateWholesaleCatalog(form, examples.productName);
    if (problem) {
      setWarning(problem);
      return;
    }
    setPending(true);
    setWarning(null);
    try {
      const request = wholesaleCatalogRequest(form);
      const answer = await apiFetch<{ variants?: unknown[] }>('/api/v1/shop/products', {
        method: 'POST',
        body: JSON.stringify(request),
        headers: { 'Content-Type': 'application/json' },
      });
      const sent = (request.variants as unknown[]).length;
      const count = Array.isArray(answer?.variants) && answer.variants.length > 0 ? answer.variants.length : sent;
      await onSaved(wholesaleSavedText(form.name.trim(), count));
      onClose();
    } catch (error) {
      setWarning(isApiClientError(error) && error.message.trim() !== '' ? error.message : WHOLESALE_CATALOG_TEXTS.saveFailed);
    } finally {
      setPending(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[92vh] max-w-4xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{WHOLESALE_CATALOG_TEXTS.title}</DialogTitle>
          <DialogDescription>{WHOLESALE_CATALOG_TEXTS.description}</DialogDescription>
        </DialogHeader>
        <div className="grid grid-cols-2 gap-3">
          <FormField label="Product name" className="col-span-2 flex flex-col gap-1">
            <Input autoFocus value={form.name} placeholder={`e.g. ${examples.productName}`} onChange={(e) => set('name', e.target.value)} />
          </FormField>
          <CategoryPicker
            categories={categories}
            categoryKey={form.categoryKey}
            subCategoryKey={form.subCategoryKey}
            onChange={(categoryKey, subCategoryKey) => setForm((f) => ({ ...f, categoryKey, subCategoryKey }))}
            subLabel="Subcategory"
            uncategorized="when-empty"
          />
          <FormField label="Brand (optional)">
            <Input value={form.brand} onChange={(e) => set('brand', e.target.value)} />
          </FormField>
          <FormField label="HSN (optional)">
            <Input inputMode="numeric" value={form.hsn} onChange={(e) => set('hsn', e.target.value.replace(/\D/g, '').slice(0, 8))} />
          </FormField>
          <FormField label="Base part number (optional)">
            <Input value={form.base} onChange={(e) => set('base', normalizePartNumberInput(e.target.value))} />
          </FormField>
          <div className="flex items-center justify-between gap-3 rounded-md border p-3">
            <div>
              <p className="text-sm font-medium">{WHOLESALE_CATALOG_TEXTS.trackStock}</p>
              <p className="text-xs text-muted-foreground">{WHOLESALE_CATALOG_TEXTS.trackStockHint}</p>
            </div>
            <Switch checked={form.trackStock} onCheckedChange={(on) => set('trackStock', on)} aria-label={WHOLESALE_CATALOG_TEXTS.trackStock} />
          </div>
        </div>

        <div className="flex flex-wrap items-center gap-2">
          {WHOLESALE_PACK_PRESETS.map((n) => (
            <Button
              key={n}
              type="button"
              size="sm"
              variant={form.defaultBox === String(n) ? 'default' : 'outline'}
              onClick={() => setForm((f) => withDefaultBox(f, n))}
            >
              {`Box ${n}`}
            </Button>
          ))}
        </div>

        <table className="w-full text-sm">
          <thead>
            <tr className="text-left text-xs text-muted-foreground">
              <th className="p-1">Colour / variant</th>
              <th className="p-1">Part no.</th>
              <th className="p-1">Box pcs</th>
              <th className="p-1">MRP ₹/pc</th>
              {form.trackStock && <th className="p-1">Stock</th>}
              <th />
            </tr>
          </thead>
          <tbody>
            {form.rows.map((r, i) => {
              const code = rowCartonCode(r, form);
              const part = rowPart(r, form);
              return (
                <tr key={r.rowId} className="align-top">
                  <td className="p-1">
                    <Input aria-label={`Colour / variant ${i + 1}`} value={r.name} onChange={(e) => setRow(r.rowId, { name: e.target.value })} />
                    <p className="mt-1 text-xs text-muted-foreground" data-testid="wholesale-row-code">
                      {[part || '—', code ? `scan ${code}` : null].filter(Boolean).join(' · ')}
                    </p>
                  </td>
                  <td className="w-36 p-1">
                    <Input aria-label={`Part no. ${i + 1}`} value={r.suffix} onChange={(e) => setRow(r.rowId, { suffix: wholesaleSuffixInput(e.target.value) })} />
                  </td>
                  <td className="w-24 p-1">
                    <Input aria-label={`Box pcs ${i + 1}`} inputMode="numeric" placeholder={form.defaultBox} value={r.box} onChange={(e) => setRow(r.rowId, { box: e.target.value })} />
                  </td>
                  <td className="w-28 p-1">
                    <Input aria-label={`MRP ${i + 1}`} inputMode="decimal" value={r.mrpRupees} onChange={(e) => setRow(r.rowId, { mrpRupees: e.target.value })} />
                  </td>
                  {form.trackStock && (
                    <td className="w-24 p-1">
                      <Input aria-label={`Stock ${i + 1}`} inputMode="numeric" value={r.stock} onChange={(e) => setRow(r.rowId, { stock: e.target.value })} />
                    </td>
                  )}
                  <td className="p-1">
                    <Button
                      type="button"
                      size="icon"
                      variant="ghost"
                      aria-label={`Remove ${i + 1}`}
                      disabled={form.rows.length <= 1}
                      onClick={() => setForm((f) => withoutRow(f, r.rowId))}
                    >
                      <Trash2 className="h-4 w-4" />
                    </Button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
        <div>
          <Button type="button" size="sm" variant="outline" onClick={() => set('rows', [...form.rows, blankWholesaleRow()])}>
            Add variant
          </Button>
        </div>
        {warning && (
          <p role="alert" className="text-sm text-destructive">
            {warning}
          </p>
        )}
        <DialogFooter>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="button" disabled={pending} onClick={() => void save()}>
            {pending ? 'Saving…' : 'Save to catalog'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
