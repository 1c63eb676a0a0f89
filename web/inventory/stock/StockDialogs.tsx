'use client';

import { useQuery } from '@tanstack/react-query';
import { X } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { apiFetch } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { findShopSettingsBlock, normalizeCostCodeTiers } from '@/counter/settings';
import { filterCostCodeInput, resolveItemCostCode } from '../barcodes/costCode';
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Sheet,
  SheetContent,
  SheetDescription,
  SheetTitle,

} from '@/foundation/ui';
import type { CatalogProduct } from '../records/catalogProduct';
import type { InventoryItem } from '../records/inventoryItem';
import { CatalogPricingFields, CatalogPricingVariantFields, type CatalogPricingValue } from '../products/CatalogPricingFields';
import {
  historyActorText,
  historyEventTitle,
  historyNoteText,
  historyStockLine,
  historyTimeText,
  readItemHistory,
} from './itemHistory';
import {
  addVariantsRequest,
  addVariantsTitle,
  axisTitle,
  axisWord,
  editVariantForm,
  editVariantRequest,
  EMPTY_ADD_VARIANTS,
  MAINTENANCE_TEXTS,
  type AddVariantsForm,
  type EditVariantForm,
} from './maintenance';

function Field({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <Label>{label}</Label>
      {children}
      {hint && <p className="text-xs text-muted-foreground">{hint}</p>}
    </div>
  );
}

function Failure({ text }: { text: string | null }) {
  return text ? (
    <p role="alert" className="text-sm text-destructive">
      {text}
    </p>
  ) : null;
}

/** Runs a write, keeps the dialog open with the failure's sentence when it fails. */
function useWrite(run: () => Promise<void>, failure: (error: unknown) => string) {
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const go = async () => {
    setPending(true);
    setError(null);
    try {
      await run();
    } catch (e) {
      setError(failure(e));
    } finally {
      setPending(false);
    }
  };
  return { pending, error, setError, go };
}

export interface DeleteConfirmProps {
  title: string;
  description: string;
  onConfirm: () => Promise<void>;
  onClose: () => void;
}

/** A delete confirmation; a failed delete closes it (the page tells the failure). */
export function DeleteConfirmDialog({ title, description, onConfirm, onClose }: DeleteConfirmProps) {
  const [pending, setPending] = useState(false);
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-md">
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button
            variant="destructive"
            disabled={pending}
            onClick={async () => {
              setPending(true);
              await onConfirm().catch(() => undefined);
              onClose();
            }}
          >
            Delete
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export interface AddVariantsDialogProps {
  product: CatalogProduct;
  onSubmit: (body: { variants: Record<string, unknown>[] }) => Promise<number>;
  onDone: (text: string) => void;
  onClose: () => void;
  failureText: (error: unknown, fallback: string) => string;
}

export function AddVariantsDialog({ product, onSubmit, onDone, onClose, failureText }: AddVariantsDialogProps) {
  const [form, setForm] = useState<AddVariantsForm>(EMPTY_ADD_VARIANTS);
  const axis = product.variantAxis ?? 'size';
  const word = axisWord(axis);
  const set = (key: keyof AddVariantsForm) => (e: { target: { value: string } }) => setForm({ ...form, [key]: e.target.value });
  const write = useWrite(
    async () => {
      const request = addVariantsRequest(form, axis);
      if ('error' in request) throw new Error(request.error);
      const n = await onSubmit(request);
      onDone(`Added ${n} variant(s) to ${product.name}`);
    },
    (e) => (e instanceof Error && e.message === MAINTENANCE_TEXTS.noNames ? e.message : failureText(e, MAINTENANCE_TEXTS.addFailed)),
  );
  const existing = product.variants.map((v) => v.variantLabel ?? v.size ?? '—').join(', ');
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-lg">
        <DialogHeader>
          <DialogTitle>{addVariantsTitle(axis, product.name)}</DialogTitle>
          <DialogDescription>
            {`Each new ${word} becomes its own variant with a fresh barcode. Existing variants are untouched. Custom names (e.g. dixy) are stored as display labels without a "Size" prefix.`}
          </DialogDescription>
        </DialogHeader>
        <p className="text-xs text-muted-foreground">{`Already stocked: ${existing}`}</p>
        <div className="grid grid-cols-2 gap-3">
          <div className="col-span-2">
            <Field label={`${axisTitle(axis)}s (comma separated)`}>
              <Input value={form.names} onChange={set('names')} autoFocus />
            </Field>
          </div>
          <Field label="Colour (optional, all new variants)">
            <Input value={form.color} onChange={set('color')} />
          </Field>
          <Field label="Reorder level (optional)">
            <Input value={form.reorderLevel} onChange={set('reorderLevel')} placeholder="Same as product default" inputMode="numeric" />
          </Field>
          <Field label={`Opening stock per ${word}`}>
            <Input value={form.openingStock} onChange={set('openingStock')} placeholder="0" inputMode="numeric" />
          </Field>
          <Field label="Sell price ₹ (optional)">
            <Input value={form.sellRupees} onChange={set('sellRupees')} placeholder="Same as existing" inputMode="decimal" />
          </Field>
          <Field label="Cost price ₹ (optional)">
            <Input value={form.costRupees} onChange={set('costRupees')} placeholder="Purchase cost" inputMode="decimal" />
          </Field>
          <Field label="Supplier (optional)">
            <Input value={form.supplierName} onChange={set('supplierName')} />
          </Field>
          <Field label="Batch no. (optional)">
            <Input value={form.batchNo} onChange={set('batchNo')} />
          </Field>
        </div>
        <Failure text={write.error} />
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={write.pending} onClick={() => void write.go()}>
            {write.pending ? 'Adding…' : `Add ${word}s`}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export interface EditVariantDialogProps {
  item: InventoryItem;
  product: CatalogProduct;
  onSubmit: (body: Record<string, unknown>) => Promise<void>;
  onClose: () => void;
  failureText: (error: unknown, fallback: string) => string;
}

export function EditVariantDialog({ item, product, onSubmit, onClose, failureText }: EditVariantDialogProps) {
  const [form, setForm] = useState<EditVariantForm>(() => editVariantForm(item));
  const set = (key: keyof EditVariantForm) => (e: { target: { value: string } }) => setForm({ ...form, [key]: e.target.value });
  const orgSettings = useAuthStore((st) => st.activeOrgSettings);
  // "Gen" reads the purchase price typed here: the shop's chart when it has one, else the automatic code.
  const generateCode = () => {
    const tiers = normalizeCostCodeTiers(findShopSettingsBlock(orgSettings)?.costCodeTiers) ?? null;
    setForm({ ...form, costCodeLetter: resolveItemCostCode({ manualCode: null, costRupees: form.costRupees.trim(), tiers }) });
  };
  const write = useWrite(
    async () => {
      await onSubmit(editVariantRequest(item.id, form));
      onClose();
    },
    (e) => failureText(e, MAINTENANCE_TEXTS.variantFailed),
  );
  const pricing: CatalogPricingValue = {
    discountKind: form.discountKind,
    discountValue: form.discountValue,
    gstRatePercent: form.gstRatePercent,
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[90vh] max-w-2xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{item.displayName || item.name}</DialogTitle>
          <DialogDescription>Barcode, stock and price for this size only.</DialogDescription>
        </DialogHeader>
        <div className="grid grid-cols-2 gap-3">
          <Field label="Size">
            <Input value={form.size} onChange={set('size')} />
          </Field>
          <Field label="Colour (optional)">
            <Input value={form.color} onChange={set('color')} />
          </Field>
          <Field label="Barcode" hint="Leave blank to clear">
            <Input value={form.barcode} onChange={set('barcode')} maxLength={64} />
          </Field>
          <Field label="SKU (optional)" hint="Auto-generated if blank on create">
            <Input value={form.sku} onChange={set('sku')} />
          </Field>
          {form.barcodeAliases.length > 0 && (
            <div className="col-span-2">
              <Field label="Previous barcodes" hint="These still scan at billing after a barcode change. Remove any you no longer need.">
                <div className="flex flex-wrap gap-2">
                  {form.barcodeAliases.map((code) => (
                    <span key={code} className="flex items-center gap-1 rounded border px-2 py-1 text-sm">
                      {code}
                      <button
                        type="button"
                        aria-label={`Remove ${code}`}
                        onClick={() => setForm({ ...form, barcodeAliases: form.barcodeAliases.filter((c) => c !== code) })}
                      >
                        <X className="h-3 w-3" />
                      </button>
                    </span>
                  ))}
                </div>
              </Field>
            </div>
          )}
          <Field label="Stock" hint={Number(form.quantity) >= 9999 ? ' = unlimited' : undefined}>
            <Input value={form.quantity} onChange={set('quantity')} inputMode="numeric" />
          </Field>
          <Field label="Reorder at">
            <Input value={form.reorderLevel} onChange={set('reorderLevel')} inputMode="numeric" />
          </Field>
          <Field label="Sell price ₹">
            <Input value={form.sellRupees} onChange={set('sellRupees')} inputMode="decimal" />
          </Field>
          <Field label="Purchase price ₹">
            <Input value={form.costRupees} onChange={set('costRupees')} inputMode="decimal" />
          </Field>
          <Field
            label="Cost code"
            hint="Manual code takes priority. Empty purchase cost uses code X. Gen uses your price chart when set, otherwise auto-generates from purchase price."
          >
            <span className="flex items-center gap-2">
              <Input
                value={form.costCodeLetter}
                onChange={(e) => setForm({ ...form, costCodeLetter: filterCostCodeInput(e.target.value) })}
                maxLength={4}
                placeholder="auto"
                aria-label="Cost code"
              />
              <Button type="button" variant="outline" onClick={generateCode}>
                Gen
              </Button>
            </span>
          </Field>
        </div>
        <CatalogPricingVariantFields
          product={product}
          useProductDiscount={form.useProductDiscount}
          useProductGst={form.useProductGst}
          value={pricing}
          sellRupees={form.sellRupees}
          onChange={(next) =>
            setForm({
              ...form,
              useProductDiscount: next.useProductDiscount,
              useProductGst: next.useProductGst,
              discountKind: next.value.discountKind,
              discountValue: next.value.discountValue,
              gstRatePercent: next.value.gstRatePercent ?? 18,
            })
          }
        />
        <Failure text={write.error} />
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={write.pending} onClick={() => void write.go()}>
            Save variant
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export interface EditProductDialogProps {
  product: CatalogProduct;
  categories: readonly { key: string; label: string; subcategories: { key: string; label: string }[] }[];
  onSubmit: (body: Record<string, unknown>) => Promise<void>;
  onClose: () => void;
  failureText: (error: unknown, fallback: string) => string;
}

export function EditProductDialog({ product, categories, onSubmit, onClose, failureText }: EditProductDialogProps) {
  const [name, setName] = useState(product.name);
  const [brand, setBrand] = useState(product.brand ?? '');
  const [description, setDescription] = useState(product.description ?? '');
  const [category, setCategory] = useState(product.categoryKey ?? '');
  const [sub, setSub] = useState(product.subCategoryKey ?? '');
  const [pricing, setPricing] = useState<CatalogPricingValue>({
    discountKind: product.discountKind,
    discountValue: product.discountValue === null ? '' : String(product.discountValue),
    gstRatePercent: product.gstRatePercent,
  });
  const subs = categories.find((c) => c.key === category)?.subcategories ?? [];
  const first = product.variants[0];
  const write = useWrite(
    async () => {
      await onSubmit({
        name: name.trim(),
        brand: brand.trim() || null,
        description: description.trim().slice(0, 500) || null,
        categoryKey: category || null,
        subCategoryKey: sub || null,
        discountKind: pricing.discountKind,
        discountValue: pricing.discountKind ? Math.max(0, Number(pricing.discountValue) || 0) : null,
        defaultGstRatePercent: pricing.gstRatePercent,
        applyCatalogToInheritingVariants: true,
      });
      onClose();
    },
    (e) => failureText(e, MAINTENANCE_TEXTS.productFailed),
  );
  const sellRupees = first?.sellPaise !== null && first?.sellPaise !== undefined ? String(Number(first.sellPaise) / 100) : '';
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[90vh] max-w-2xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Edit product</DialogTitle>
          <DialogDescription>Changes apply to every size of this product.</DialogDescription>
        </DialogHeader>
        <div className="grid grid-cols-2 gap-3">
          <Field label="Product name">
            <Input value={name} onChange={(e) => setName(e.target.value)} />
          </Field>
          <Field label="Brand">
            <Input value={brand} onChange={(e) => setBrand(e.target.value)} />
          </Field>
          <div className="col-span-2">
            <Field label="Description">
              <Input value={description} maxLength={500} onChange={(e) => setDescription(e.target.value)} />
            </Field>
          </div>
          <Field label="Category">
            <select
              className="h-11 rounded-md border bg-background px-2 text-sm"
              value={category}
              onChange={(e) => {
                setCategory(e.target.value);
                setSub('');
              }}
            >
              <option value="">Uncategorized</option>
              {categories.map((c) => (
                <option key={c.key} value={c.key}>
                  {c.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Sub-category">
            <select className="h-11 rounded-md border bg-background px-2 text-sm" value={sub} disabled={subs.length === 0} onChange={(e) => setSub(e.target.value)}>
              <option value="">None</option>
              {subs.map((s) => (
                <option key={s.key} value={s.key}>
                  {s.label}
                </option>
              ))}
            </select>
          </Field>
        </div>
        <CatalogPricingFields value={pricing} onChange={setPricing} sellRupees={sellRupees} />
        {product.variants.length > 1 && (
          <p className="text-xs text-muted-foreground">Default discount applies to every size. Override one size via Edit variant.</p>
        )}
        <Failure text={write.error} />
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={write.pending || name.trim() === ''} onClick={() => void write.go()}>
            Save product
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function ItemHistorySheet({ item, onClose }: { item: InventoryItem; onClose: () => void }) {
  const history = useQuery({
    queryKey: ['shop', 'inventory', 'history', item.id],
    queryFn: async () => readItemHistory(await apiFetch(`/api/v1/shop/inventory/${encodeURIComponent(item.id)}/history`)),
  });
  const data = history.data;
  const discount =
    data?.item.discountKind === 'PERCENT'
      ? `${data.item.discountValue ?? 0}%`
      : data?.item.discountKind === 'FIXED'
        ? `₹${data.item.discountValue ?? 0}`
        : '—';
  return (
    <Sheet open onOpenChange={(open) => !open && onClose()}>
      <SheetContent className="w-full max-w-md overflow-y-auto">
        <SheetTitle>{data?.item.name ?? item.displayName ?? 'Item history'}</SheetTitle>
        <SheetDescription>Creation, stock changes, discount and GST updates for this SKU.</SheetDescription>
        {history.isLoading ? (
          <p className="mt-4 text-sm text-muted-foreground">Loading history…</p>
        ) : history.isError || !data ? (
          <p className="mt-4 text-sm text-destructive">{MAINTENANCE_TEXTS.historyFailed}</p>
        ) : (
          <div className="mt-4 flex flex-col gap-4 text-sm">
            <dl className="grid grid-cols-2 gap-1">
              <dt className="text-muted-foreground">Item ID</dt>
              <dd className="break-all">{data.item.id}</dd>
              <dt className="text-muted-foreground">Added to catalog</dt>
              <dd>{historyTimeText(data.item.createdAt)}</dd>
              <dt className="text-muted-foreground">Opening stock</dt>
              <dd>
                {data.item.openingStockQty === null
                  ? '—'
                  : `${data.item.openingStockQty} · ${historyTimeText(data.item.openingStockDate)}`}
              </dd>
              <dt className="text-muted-foreground">Discount</dt>
              <dd>{discount}</dd>
              <dt className="text-muted-foreground">GST</dt>
              <dd>{data.item.gstRatePercent === null ? '—' : `${data.item.gstRatePercent}%`}</dd>
            </dl>
            <div>
              <h3 className="mb-2 font-medium">Activity</h3>
              <ol className="flex flex-col gap-2">
                {data.events.map((e) => (
                  <li key={e.id} className="rounded border p-2" data-testid="history-event">
                    <div className="flex justify-between gap-2">
                      <span className="font-medium">{historyEventTitle(e.kind)}</span>
                      <span className="text-xs text-muted-foreground">{historyTimeText(e.occurredAt)}</span>
                    </div>
                    <div className="text-xs text-muted-foreground">{historyActorText(e)}</div>
                    {historyStockLine(e) && <div>{historyStockLine(e)}</div>}
                    {historyNoteText(e.notes) && <div className="text-xs">{historyNoteText(e.notes)}</div>}
                  </li>
                ))}
              </ol>
            </div>
          </div>
        )}
      </SheetContent>
    </Sheet>
  );
}

