'use client';

import { useQuery } from '@tanstack/react-query';
import { Trash2 } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { apiFetch, isApiClientError, queryKeys } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { findShopSettingsBlock, isCostCodeOnLabelEnabled, normalizeCostCodeTiers } from '@/counter/settings';
import { formatINR, useDebouncedValue } from '@/foundation/format';
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Switch,
} from '@/foundation/ui';
import type { ShopCategoryEntry } from '../categories/shopCategoryList';
import {
  addItemLabelForKind,
  defaultItemKindForSectors,
  isNonStockItemKind,
  ITEM_KIND_LABELS,
  ITEM_KIND_PICKER_LABEL,
  itemKindsOfferedForSectors,
  showsItemKindPicker,
  type ItemKind,
} from '../sectors/itemKinds';
import { productFormExamplesForSectors } from '../sectors/productFormExamples';
import { defaultVariantAxisForSectors, hasRecipeConsumption, usesSizeColorMatrix } from '../sectors/sectorCapabilities';
import { VariantSelect } from '../pickers/VariantSelect';
import { readInventoryItems } from '../records/inventoryItem';
import { sizePresetsForSectors } from '../sectors/sizePresets';
import { variantAxisLabel } from '../sectors/variantAxis';
import { attributeLabel } from '../variants/attributeLabel';
import { CatalogPricingFields } from './CatalogPricingFields';
import { CategoryPicker } from './CategoryPicker';
import { FORM_SELECT_CLASS, FormField } from './formParts';
import { normalizePartNumberInput, splitPartNumberFieldInput, WHOLESALE_PACK_PRESETS, cartonsFromPieces } from './partNumbers';
import {
  blankRecipeRow,
  blankRow,
  recipeIngredientOptions,
  costCodeInput,
  extraDetailFields,
  packMrpPaise,
  partSuffixInput,
  rowCartonCode,
  rowEffectivePart,
  rowPackPcs,
  rowPieces,
  singleCartonCode,
  singlePieces,
  wholesaleRowLabel,
  type StockReceiveMode,
  generatedRowCostCode,
  initialProductForm,
  keptRows,
  PRODUCT_FORM_TEXTS,
  productCreationRequest,
  readSimilarProducts,
  saveButtonText,
  shownRowNet,
  SIMILAR_CHECK_DELAY_MS,
  SIMILAR_STALE_MS,
  similarSummary,
  validateProductForm,
  withRowDiscount,
  withRowMrp,
  withRowNet,
  type ProductFormState,
  type SimilarProduct,
  type VariantRow,
} from './productForm';

export { productSavedText, viewExistingText } from './productForm';

export interface ProductFormDialogProps {
  open: boolean;
  orgId: string;
  categories: readonly ShopCategoryEntry[];
  attributeFields: readonly string[];
  variantsExpected: boolean;
  sectors?: readonly string[];
  wholesale?: boolean;
  onClose: () => void;
  /** After a save: the product's name and its number of variants. */
  onCreated: (name: string, variantCount: number) => void | Promise<void>;
  onViewExisting: (productId: string, name: string) => void;
}


/** "Pieces" or "Cartons": how a stock figure is typed. */
function ModeChoice({ value, onChange, label }: { value: StockReceiveMode; onChange: (mode: StockReceiveMode) => void; label: string }) {
  return (
    <select className={FORM_SELECT_CLASS} aria-label={`${label} as`} value={value} onChange={(e) => onChange(e.target.value as StockReceiveMode)}>
      <option value="pieces">Pieces</option>
      <option value="cartons">Cartons</option>
    </select>
  );
}

function totalPiecesLine(pieces: number, packText: string): string {
  const pack = Math.max(1, Math.round(Number(packText) || 10));
  return `= ${pieces} pcs · ~${cartonsFromPieces(pieces, pack)} cartons at ${pack}/carton`;
}

/** The MRP of a whole pack under the MRP per piece. */
function packMrpHint(mrpText: string, pack: number): ReactNode {
  const paise = packMrpPaise(mrpText, pack);
  return paise === null ? null : <span className="text-xs text-muted-foreground">{`${formatINR(paise)} / pack`}</span>;
}

type RowSetter = (rowId: string, patch: Partial<VariantRow> | ((row: VariantRow, form: ProductFormState) => VariantRow)) => void;

/** A variant row's MRP, discount, net and cost inputs: the same fields in the wholesale cards and the table. */
function rowPriceInput(field: 'mrp' | 'disc' | 'net' | 'cost', r: VariantRow, i: number, form: ProductFormState, setRow: RowSetter) {
  switch (field) {
    case 'mrp':
      return (
        <Input
          aria-label={`MRP ${i + 1}`}
          inputMode="decimal"
          value={r.sellRupees}
          onChange={(e) => {
            const text = e.target.value;
            setRow(r.rowId, (row) => withRowMrp(row, text));
          }}
        />
      );
    case 'disc':
      return (
        <Input
          aria-label={`Disc ${i + 1}`}
          type="number"
          min={0}
          max={100}
          step={0.01}
          value={r.discountValue}
          onChange={(e) => {
            const text = e.target.value;
            setRow(r.rowId, (row) => withRowDiscount(row, text));
          }}
        />
      );
    case 'net':
      return (
        <Input
          aria-label={`Net ${i + 1}`}
          inputMode="decimal"
          value={shownRowNet(r, form.sellRupees, form.pricing)}
          onChange={(e) => {
            const text = e.target.value;
            setRow(r.rowId, (row, f) => withRowNet(row, text, f.sellRupees));
          }}
        />
      );
    case 'cost':
      return <Input aria-label={`Cost ${i + 1}`} inputMode="decimal" value={r.costRupees} onChange={(e) => setRow(r.rowId, { costRupees: e.target.value })} />;
  }
}

/** Adds a product with all its variants at once. */
export function ProductFormDialog(props: ProductFormDialogProps) {
  const { orgId, categories, variantsExpected, onClose } = props;
  const sectors = props.sectors ?? ['GENERAL'];
  const examples = productFormExamplesForSectors(sectors);
  const wholesale = props.wholesale === true || props.attributeFields.includes('partNumber');
  const start = () =>
    initialProductForm({
      wholesale,
      hasVariants: variantsExpected,
      axis: defaultVariantAxisForSectors(sectors),
      unit: examples.unit,
      itemKind: defaultItemKindForSectors(sectors),
    });
  const [form, setForm] = useState<ProductFormState>(start);
  const [warning, setWarning] = useState<string | null>(null);
  const [pending, setPending] = useState(false);
  const [confirming, setConfirming] = useState<SimilarProduct[] | null>(null);
  const sizeColour = !wholesale && usesSizeColorMatrix(sectors);
  const orgSettings = useAuthStore((st) => st.activeOrgSettings);
  const showCodes = isCostCodeOnLabelEnabled(orgSettings);
  const tiers = normalizeCostCodeTiers(findShopSettingsBlock(orgSettings)?.costCodeTiers) ?? null;
  const extraFields = extraDetailFields(props.attributeFields);
  const hasExpiry = props.attributeFields.includes('expiryDate');
  const withRecipe = form.itemKind === 'MENU_ITEM' && hasRecipeConsumption(sectors);
  const ingredients = useQuery({
    queryKey: [...queryKeys.modules.shop.all(orgId), 'inventory', 'recipe-ingredients'],
    queryFn: async () => {
      const answer = await apiFetch<unknown>('/api/v1/shop/inventory');
      return recipeIngredientOptions(readInventoryItems(Array.isArray(answer) ? answer : (answer as { data?: unknown } | null)?.data));
    },
    enabled: props.open && withRecipe,
  });
  const setRecipeRow = (rowId: string, patch: Partial<ProductFormState['recipe'][number]>) =>
    setForm((f) => ({ ...f, recipe: f.recipe.map((r) => (r.rowId === rowId ? { ...r, ...patch } : r)) }));
  const nonStock = isNonStockItemKind(form.itemKind);

  const typedName = useDebouncedValue(form.name.trim(), SIMILAR_CHECK_DELAY_MS);
  const similar = useQuery({
    queryKey: [...queryKeys.modules.shop.all(orgId), 'products', 'similar', typedName],
    queryFn: async () => readSimilarProducts(await apiFetch(`/api/v1/shop/products/similar?name=${encodeURIComponent(typedName)}`)),
    enabled: props.open && typedName.length >= 2,
    staleTime: SIMILAR_STALE_MS,
  });
  const matches = typedName.length >= 2 ? (similar.data ?? []) : [];

  const set = <K extends keyof ProductFormState>(key: K, value: ProductFormState[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setRow = (rowId: string, patch: Partial<VariantRow> | ((row: VariantRow, form: ProductFormState) => VariantRow)) =>
    setForm((f) => ({
      ...f,
      rows: f.rows.map((r) => (r.rowId !== rowId ? r : typeof patch === 'function' ? patch(r, f) : { ...r, ...patch })),
    }));
  const removeRow = (rowId: string) =>
    setForm((f) => {
      const rows = f.rows.filter((r) => r.rowId !== rowId);
      return { ...f, rows: rows.length > 0 ? rows : [blankRow()] };
    });
  const quickAdd = (sizes: readonly string[]) =>
    setForm((f) => {
      const kept = f.rows.filter((r) => r.size.trim() !== '');
      const have = new Set(kept.map((r) => r.size.trim().toLowerCase()));
      return { ...f, rows: [...kept, ...sizes.filter((s) => !have.has(s.toLowerCase())).map((s) => blankRow(s))] };
    });

  // A base typed with a trailing "-<pieces>" sets the pieces per carton and the first row's pack.
  const setBasePart = (text: string) =>
    setForm((f) => {
      const { base, packPcs } = splitPartNumberFieldInput(text);
      if (packPcs === null) return { ...f, basePart: normalizePartNumberInput(text) };
      const pack = String(packPcs);
      return { ...f, basePart: base, packPcs: pack, rows: f.rows.map((r, i) => (i === 0 ? { ...r, packPcs: pack } : r)) };
    });
  const quickAddPack = (pcs: number) =>
    setForm((f) => (f.rows.some((r) => rowPackPcs(r, f) === pcs && r.packPcs.trim() !== '') ? f : { ...f, rows: [...f.rows, { ...blankRow(), packPcs: String(pcs) }] }));

  const close = () => {
    setForm(start());
    setWarning(null);
    setConfirming(null);
    onClose();
  };

  const save = async () => {
    setPending(true);
    setWarning(null);
    try {
      const body = productCreationRequest(form, categories[0]?.key ?? null, props.attributeFields);
      const answer = await apiFetch<{ variants?: unknown[] }>('/api/v1/shop/products', {
        method: 'POST',
        body: JSON.stringify(body),
        headers: { 'Content-Type': 'application/json' },
      });
      const count = Array.isArray(answer?.variants) && answer.variants.length > 0 ? answer.variants.length : 1;
      await props.onCreated(form.name.trim(), count);
      close();
    } catch (error) {
      setWarning(isApiClientError(error) && error.message.trim() !== '' ? error.message : PRODUCT_FORM_TEXTS.saveFailed);
    } finally {
      setPending(false);
      setConfirming(null);
    }
  };

  const submit = () => {
    const problem = validateProductForm(form, sizeColour);
    if (problem) {
      setWarning(problem);
      return;
    }
    if (matches.length > 0) {
      setConfirming(matches);
      return;
    }
    void save();
  };

  const axisLabel = variantAxisLabel(form.variantAxis);
  const presets = sizePresetsForSectors(sectors);
  const rowsKept = keptRows(form);

  return (
    <>
      <Dialog open={props.open && confirming === null} onOpenChange={(open) => !open && close()}>
        <DialogContent className="max-h-[92vh] max-w-4xl overflow-y-auto">
          <DialogHeader>
            <DialogTitle>{addItemLabelForKind(form.itemKind)}</DialogTitle>
            <DialogDescription>
              {nonStock ? PRODUCT_FORM_TEXTS.nonStockDescription : wholesale ? PRODUCT_FORM_TEXTS.wholesaleDescription : PRODUCT_FORM_TEXTS.description}
            </DialogDescription>
          </DialogHeader>
          <div className="grid grid-cols-2 gap-3">
            <FormField label="Product name">
              <Input autoFocus value={form.name} placeholder={`e.g. ${examples.productName}`} onChange={(e) => set('name', e.target.value)} />
            </FormField>
            <FormField label="Brand (optional)">
              <Input value={form.brand} placeholder={`e.g. ${examples.brand}`} onChange={(e) => set('brand', e.target.value)} />
            </FormField>
            {wholesale && (
              <FormField label="Base part number" hint={PRODUCT_FORM_TEXTS.basePartHint}>
                <Input value={form.basePart} onChange={(e) => setBasePart(e.target.value)} />
              </FormField>
            )}
            {wholesale && !form.hasVariants && !nonStock && (
              <FormField label="Total pieces" hint={totalPiecesLine(singlePieces(form), form.packPcs)}>
                <span className="flex gap-2">
                  <Input inputMode="numeric" value={form.stockQuantity} onChange={(e) => set('stockQuantity', e.target.value)} />
                  <ModeChoice value={form.totalMode} onChange={(m) => set('totalMode', m)} label="Total pieces" />
                </span>
              </FormField>
            )}
            {showsItemKindPicker(sectors) && (
              <FormField label={ITEM_KIND_PICKER_LABEL}>
                <select className={FORM_SELECT_CLASS} value={form.itemKind} onChange={(e) => set('itemKind', e.target.value as ItemKind)}>
                  {itemKindsOfferedForSectors(sectors).map((k) => (
                    <option key={k} value={k}>
                      {ITEM_KIND_LABELS[k]}
                    </option>
                  ))}
                </select>
              </FormField>
            )}
            {matches.length > 0 && (
              <div className="col-span-2 rounded-md border border-amber-400 bg-amber-50 p-3 text-sm dark:bg-amber-950" role="status">
                <p className="font-medium">{PRODUCT_FORM_TEXTS.similarTitle}</p>
                <p>{similarSummary(matches)}</p>
                <p className="text-xs text-muted-foreground">{PRODUCT_FORM_TEXTS.similarNote}</p>
              </div>
            )}
            <CategoryPicker
              categories={categories}
              categoryKey={form.categoryKey}
              subCategoryKey={form.subCategoryKey}
              onChange={(categoryKey, subCategoryKey) => setForm((f) => ({ ...f, categoryKey, subCategoryKey }))}
              subLabel="Sub-category"
              uncategorized="always"
            />
            <FormField label="Description (optional)" hint="Printed on the full-size price label" className="col-span-2 flex flex-col gap-1">
              <Input value={form.description} maxLength={500} onChange={(e) => set('description', e.target.value)} />
            </FormField>
          </div>

          <div className="flex items-center justify-between gap-3 rounded-md border p-3">
            <div>
              <p className="text-sm font-medium">{PRODUCT_FORM_TEXTS.variantsQuestion}</p>
              <p className="text-xs text-muted-foreground">{PRODUCT_FORM_TEXTS.variantsHint}</p>
            </div>
            <span className="flex items-center gap-2 text-sm">
              {form.hasVariants ? 'Yes' : 'No'}
              <Switch checked={form.hasVariants} onCheckedChange={(on) => set('hasVariants', on)} aria-label={PRODUCT_FORM_TEXTS.variantsQuestion} />
            </span>
          </div>

          {form.hasVariants ? (
            <div className="flex flex-col gap-2">
              <FormField label="Variants vary by">
                <Input value={form.variantAxis} placeholder={defaultVariantAxisForSectors(sectors)} onChange={(e) => set('variantAxis', e.target.value)} />
              </FormField>
              {wholesale && (
                <div className="flex flex-wrap items-center gap-2">
                  <span className="text-xs text-muted-foreground">Quick add pack sizes (pcs per carton)</span>
                  {WHOLESALE_PACK_PRESETS.map((n) => (
                    <Button key={n} type="button" size="sm" variant="outline" onClick={() => quickAddPack(n)}>
                      {`${n} pcs`}
                    </Button>
                  ))}
                </div>
              )}
              {!wholesale && presets.length > 0 && (
                <div className="flex flex-wrap items-center gap-2">
                  <span className="text-xs text-muted-foreground">{`Quick add ${axisLabel.toLowerCase()}s`}</span>
                  {presets.map((p) => (
                    <Button key={p.label} type="button" size="sm" variant="outline" onClick={() => quickAdd(p.sizes)}>
                      {p.label}
                    </Button>
                  ))}
                </div>
              )}
              {wholesale ? (
                <div className="flex flex-col gap-2">
                  {form.rows.map((r, i) => (
                    <div key={r.rowId} className="grid grid-cols-4 gap-2 rounded-md border p-2" data-testid="wholesale-variant-card">
                      <FormField label="Variant name">
                        <Input aria-label={`Variant name ${i + 1}`} value={r.size} onChange={(e) => setRow(r.rowId, { size: e.target.value })} />
                      </FormField>
                      <FormField label="Part suffix">
                        <Input aria-label={`Part suffix ${i + 1}`} value={r.partNumberSuffix} onChange={(e) => setRow(r.rowId, { partNumberSuffix: partSuffixInput(e.target.value) })} />
                      </FormField>
                      <FormField label="Pack (pcs)">
                        <Input aria-label={`Pack ${i + 1}`} inputMode="numeric" value={r.packPcs} onChange={(e) => setRow(r.rowId, { packPcs: e.target.value })} />
                      </FormField>
                      {!nonStock ? (
                        <FormField label="Stock (this pack)">
                          <span className="flex gap-1">
                            <Input
                              aria-label={`Stock ${i + 1}`}
                              inputMode="numeric"
                              value={r.stockReceiveMode === 'cartons' ? r.cartonCount : r.quantity}
                              onChange={(e) => setRow(r.rowId, r.stockReceiveMode === 'cartons' ? { cartonCount: e.target.value } : { quantity: e.target.value })}
                            />
                            <ModeChoice value={r.stockReceiveMode} onChange={(m) => setRow(r.rowId, { stockReceiveMode: m })} label={`Stock ${i + 1}`} />
                          </span>
                        </FormField>
                      ) : (
                        <span />
                      )}
                      <FormField label="MRP / pc ₹">
                        {rowPriceInput('mrp', r, i, form, setRow)}
                        {packMrpHint(r.sellRupees, rowPackPcs(r, form))}
                      </FormField>
                      <FormField label="Disc %">
                        {rowPriceInput('disc', r, i, form, setRow)}
                      </FormField>
                      <FormField label="Net ₹">
                        {rowPriceInput('net', r, i, form, setRow)}
                      </FormField>
                      <FormField label="Cost ₹">
                        {rowPriceInput('cost', r, i, form, setRow)}
                      </FormField>
                      <FormField label="Carton code" className="col-span-3 flex flex-col gap-1">
                        <Input
                          aria-label={`Carton code ${i + 1}`}
                          maxLength={64}
                          readOnly={rowCartonCode(r, form) !== null || normalizePartNumberInput(form.basePart) !== ''}
                          value={normalizePartNumberInput(form.basePart) !== '' ? (rowCartonCode(r, form) ?? '') : r.barcode}
                          placeholder="PART-pack (auto)"
                          onChange={(e) => setRow(r.rowId, { barcode: e.target.value })}
                        />
                      </FormField>
                      <div className="flex items-end justify-end">
                        <Button type="button" size="icon" variant="ghost" aria-label={`Remove ${i + 1}`} onClick={() => removeRow(r.rowId)}>
                          <Trash2 className="h-4 w-4" />
                        </Button>
                      </div>
                    </div>
                  ))}
                  <p className="text-xs text-muted-foreground">{PRODUCT_FORM_TEXTS.wholesaleRowsNote}</p>
                  {normalizePartNumberInput(form.basePart) !== '' && (
                    <ul className="rounded-md border p-2 text-xs" data-testid="carton-code-preview">
                      {form.rows
                        .filter((r) => rowPackPcs(r, form) > 0)
                        .map((r) => (
                          <li key={r.rowId} className="flex flex-wrap gap-2">
                            <span className="font-mono font-medium">{rowCartonCode(r, form) ?? '—'}</span>
                            <span>{rowEffectivePart(r, form)}</span>
                            <span>{wholesaleRowLabel(r, form)}</span>
                            <span className="text-muted-foreground">{`${cartonsFromPieces(rowPieces(r, form), rowPackPcs(r, form))} carton(s) (${rowPieces(r, form)} pcs)`}</span>
                          </li>
                        ))}
                    </ul>
                  )}
                </div>
              ) : (
              <table className="w-full text-sm">
                <thead>
                  <tr className="text-left text-xs text-muted-foreground">
                    <th className="p-1">{axisLabel}</th>
                    {sizeColour && <th className="p-1">Colour</th>}
                    {!nonStock && <th className="p-1">Stock</th>}
                    <th className="p-1">MRP ₹</th>
                    <th className="p-1">Disc %</th>
                    <th className="p-1">Net ₹</th>
                    <th className="p-1">Cost ₹</th>
                    {showCodes && <th className="p-1">Code</th>}
                    <th className="p-1">Barcode</th>
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {form.rows.map((r, i) => (
                    <tr key={r.rowId}>
                      <td className="p-1">
                        <Input aria-label={`${axisLabel} ${i + 1}`} value={r.size} onChange={(e) => setRow(r.rowId, { size: e.target.value })} />
                      </td>
                      {sizeColour && (
                        <td className="p-1">
                          <Input aria-label={`Colour ${i + 1}`} value={r.color} onChange={(e) => setRow(r.rowId, { color: e.target.value })} />
                        </td>
                      )}
                      {!nonStock && (
                        <td className="w-20 p-1">
                          <Input aria-label={`Stock ${i + 1}`} inputMode="numeric" value={r.quantity} onChange={(e) => setRow(r.rowId, { quantity: e.target.value })} />
                        </td>
                      )}
                      <td className="w-24 p-1">
                        {rowPriceInput('mrp', r, i, form, setRow)}
                      </td>
                      <td className="w-20 p-1">
                        {rowPriceInput('disc', r, i, form, setRow)}
                      </td>
                      <td className="w-24 p-1">
                        {rowPriceInput('net', r, i, form, setRow)}
                      </td>
                      <td className="w-24 p-1">
                        {rowPriceInput('cost', r, i, form, setRow)}
                      </td>
                      {showCodes && (
                        <td className="p-1">
                          <span className="flex items-center gap-1">
                            <Input
                              aria-label={`Code ${i + 1}`}
                              className="w-16"
                              maxLength={4}
                              placeholder={PRODUCT_FORM_TEXTS.codePlaceholder}
                              value={r.costCodeLetter}
                              onChange={(e) => setRow(r.rowId, { costCodeLetter: costCodeInput(e.target.value) })}
                            />
                            <Button
                              type="button"
                              size="sm"
                              variant="outline"
                              aria-label={`Gen ${i + 1}`}
                              onClick={() => setRow(r.rowId, (row, f) => ({ ...row, costCodeLetter: generatedRowCostCode(row, f.costRupees, tiers) }))}
                            >
                              {PRODUCT_FORM_TEXTS.gen}
                            </Button>
                          </span>
                        </td>
                      )}
                      <td className="p-1">
                        <Input aria-label={`Barcode ${i + 1}`} maxLength={64} placeholder="Auto" value={r.barcode} onChange={(e) => setRow(r.rowId, { barcode: e.target.value })} />
                      </td>
                      <td className="p-1">
                        <Button type="button" size="icon" variant="ghost" aria-label={`Remove ${i + 1}`} onClick={() => removeRow(r.rowId)}>
                          <Trash2 className="h-4 w-4" />
                        </Button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
              )}
              <div className="flex items-center justify-between">
                <Button type="button" size="sm" variant="outline" onClick={() => set('rows', [...form.rows, blankRow()])}>
                  {`Add ${axisLabel.toLowerCase()}`}
                </Button>
                <span className="text-xs text-muted-foreground">
                  {`${rowsKept.length} variant(s) · ${nonStock ? '' : `${rowsKept.reduce((s, r) => s + rowPieces(r, form), 0)} pcs total · `}${
                    wholesale && normalizePartNumberInput(form.basePart) !== '' ? 'carton codes from part + pack size' : 'barcodes auto-generated where blank'
                  }`}
                </span>
              </div>
              <p className="text-xs text-muted-foreground">{PRODUCT_FORM_TEXTS.pricingNote}</p>
            </div>
          ) : (
            <div className="grid grid-cols-2 gap-3">
              {wholesale && (
                <FormField label="Pcs per carton">
                  <Input inputMode="numeric" value={form.packPcs} onChange={(e) => set('packPcs', e.target.value)} />
                </FormField>
              )}
              {!nonStock && !wholesale && (
                <FormField label="Stock quantity" hint="Use 9999 for unlimited">
                  <Input inputMode="numeric" value={form.stockQuantity} onChange={(e) => set('stockQuantity', e.target.value)} />
                </FormField>
              )}
              {wholesale ? (
                <FormField label="Carton code">
                  <Input
                    maxLength={64}
                    placeholder="PART-pack (auto)"
                    readOnly={normalizePartNumberInput(form.basePart) !== ''}
                    value={normalizePartNumberInput(form.basePart) !== '' ? (singleCartonCode(form) ?? '') : form.barcode}
                    onChange={(e) => set('barcode', e.target.value)}
                  />
                </FormField>
              ) : (
                <FormField label="Barcode" hint="Auto-generated if blank">
                  <Input maxLength={64} value={form.barcode} onChange={(e) => set('barcode', e.target.value)} />
                </FormField>
              )}
            </div>
          )}

          <div className="grid grid-cols-4 gap-3">
            <FormField label={wholesale ? 'Sell price / pc ₹' : 'Sell price ₹'}>
              <Input inputMode="decimal" value={form.sellRupees} onChange={(e) => set('sellRupees', e.target.value)} />
            </FormField>
            <FormField label="Purchase price ₹">
              <Input inputMode="decimal" value={form.costRupees} onChange={(e) => set('costRupees', e.target.value)} />
            </FormField>
            {!nonStock && (
              <FormField label="Reorder at">
                <Input inputMode="numeric" value={form.reorderLevel} onChange={(e) => set('reorderLevel', e.target.value)} />
              </FormField>
            )}
            <FormField label="Unit">
              <Input value={form.unit} onChange={(e) => set('unit', e.target.value)} />
            </FormField>
          </div>
          <CatalogPricingFields value={form.pricing} onChange={(v) => set('pricing', v)} sellRupees={form.sellRupees} />

          {withRecipe && (
            <fieldset className="flex flex-col gap-2 rounded-md border p-3" data-testid="recipe-section">
              <legend className="px-1 text-sm font-medium">{PRODUCT_FORM_TEXTS.recipeTitle}</legend>
              <p className="text-xs text-muted-foreground">{PRODUCT_FORM_TEXTS.recipeHint}</p>
              {form.recipe.map((r, i) => (
                <div key={r.rowId} className="flex items-end gap-2">
                  <div className="min-w-0 flex-1">
                    <VariantSelect
                      aria-label={`Ingredient ${i + 1}`}
                      className="h-11"
                      options={ingredients.data ?? []}
                      value={r.inventoryItemId}
                      showStock
                      onChange={(id, option) => setRecipeRow(r.rowId, { inventoryItemId: id, name: option?.name ?? null })}
                    />
                  </div>
                  <FormField label="Qty / serve" className="flex w-28 flex-col gap-1">
                    <Input aria-label={`Qty / serve ${i + 1}`} inputMode="decimal" value={r.qtyPerServe} onChange={(e) => setRecipeRow(r.rowId, { qtyPerServe: e.target.value })} />
                  </FormField>
                  <Button
                    type="button"
                    size="icon"
                    variant="ghost"
                    aria-label={`Remove ingredient ${i + 1}`}
                    onClick={() => set('recipe', form.recipe.filter((x) => x.rowId !== r.rowId))}
                  >
                    <Trash2 className="h-4 w-4" />
                  </Button>
                </div>
              ))}
              <div>
                <Button type="button" size="sm" variant="outline" onClick={() => set('recipe', [...form.recipe, blankRecipeRow()])}>
                  Add ingredient
                </Button>
              </div>
            </fieldset>
          )}

          {(extraFields.length > 0 || hasExpiry) && (
            <fieldset className="flex flex-col gap-2 rounded-md border p-3">
              <legend className="px-1 text-sm font-medium">{PRODUCT_FORM_TEXTS.extraDetails}</legend>
              <div className="grid grid-cols-2 gap-3">
                {extraFields.map((key) => (
                  <FormField key={key} label={attributeLabel(key)}>
                    <Input value={form.extra[key] ?? ''} onChange={(e) => set('extra', { ...form.extra, [key]: e.target.value })} />
                  </FormField>
                ))}
                {hasExpiry && (
                  <FormField label={PRODUCT_FORM_TEXTS.expiryDate}>
                    <Input type="date" value={form.expiryDate} onChange={(e) => set('expiryDate', e.target.value)} />
                  </FormField>
                )}
              </div>
            </fieldset>
          )}

          <div className="grid grid-cols-2 gap-3">
            <FormField label="Supplier (optional)">
              <Input value={form.supplierName} placeholder={`e.g. ${examples.supplier}`} onChange={(e) => set('supplierName', e.target.value)} />
            </FormField>
            <FormField label="Batch / lot (optional)">
              <Input value={form.batchNo} onChange={(e) => set('batchNo', e.target.value)} />
            </FormField>
            <FormField label="Manufacturing date (optional)">
              <Input type="date" value={form.manufacturingDate} onChange={(e) => set('manufacturingDate', e.target.value)} />
            </FormField>
            <FormField label="HSN / SAC (optional)" hint="Needed for GSTR JSON and e-invoice. Leave blank for unregistered items.">
              <Input
                inputMode="numeric"
                value={form.hsnSac}
                onChange={(e) => set('hsnSac', e.target.value.replace(/\D/g, '').slice(0, 8))}
              />
            </FormField>
          </div>
          {warning && (
            <p role="alert" className="text-sm text-destructive">
              {warning}
            </p>
          )}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={close}>
              Cancel
            </Button>
            <Button type="button" disabled={pending} onClick={submit}>
              {saveButtonText(form, pending)}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      {confirming !== null && (
        <Dialog open onOpenChange={(open) => !open && setConfirming(null)}>
          <DialogContent className="max-w-lg">
            <DialogHeader>
              <DialogTitle>{PRODUCT_FORM_TEXTS.similarTitle}</DialogTitle>
              <DialogDescription>{PRODUCT_FORM_TEXTS.confirmText}</DialogDescription>
            </DialogHeader>
            <ul className="flex flex-col gap-2 text-sm">
              {confirming.map((m) => (
                <li key={m.productId} className="rounded border p-2">
                  <div className="flex justify-between gap-2">
                    <span className="font-medium">{m.name}</span>
                    <span>{m.sellPaise ? formatINR(m.sellPaise) : '—'}</span>
                  </div>
                  <p className="text-xs text-muted-foreground">
                    {[
                      `${m.variantCount} variant(s)`,
                      `${m.totalQuantity} in stock`,
                      m.supplierName,
                      m.createdAt ? `added ${new Date(m.createdAt).toLocaleDateString('en-IN')}` : null,
                    ]
                      .filter(Boolean)
                      .join(' · ')}
                  </p>
                  {m.variantSummary.length > 0 && <p className="text-xs">{m.variantSummary.slice(0, 6).join(', ')}</p>}
                  <Button
                    type="button"
                    variant="link"
                    size="sm"
                    className="px-0"
                    onClick={() => {
                      const chosen = m;
                      close();
                      props.onViewExisting(chosen.productId, chosen.name);
                    }}
                  >
                    {PRODUCT_FORM_TEXTS.viewExisting}
                  </Button>
                </li>
              ))}
            </ul>
            <DialogFooter>
              <Button type="button" variant="outline" onClick={() => setConfirming(null)}>
                Cancel
              </Button>
              <Button type="button" disabled={pending} onClick={() => void save()}>
                {PRODUCT_FORM_TEXTS.continueSave}
              </Button>
            </DialogFooter>
          </DialogContent>
        </Dialog>
      )}
    </>
  );
}
