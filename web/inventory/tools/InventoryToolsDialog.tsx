'use client';

import { useMemo, useRef, useState, type ReactNode } from 'react';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, Label, Tabs, TabsContent, TabsList, TabsTrigger, Textarea } from '@/foundation/ui';
import { useAuthStore } from '@/foundation/session';
import { findShopSettingsBlock, normalizeCostCodeTiers } from '@/counter/settings';
import { filterCostCodeInput } from '../barcodes/costCode';
import { CSV_NOT_TEXT_MESSAGE, CSV_TEMPLATE_FILE_NAME, csvTemplateText, looksLikeBinaryFile, saveBlobFile, wrapCsvForExcelDownload } from '../importexport/csvImport';
import { BARCODE_EXPORT_FILE_NAME, barcodeExportCsv, duplicateNameGroups, mergeResultText, mergeRowOptionText, type ExportLabels } from '../importexport/inventoryExport';
import type { InventoryItem } from '../records/inventoryItem';
import { catalogFailureText, sendJson } from '../stock/catalogApi';
import {
  BULK_UPDATE_EXPORT_FILE_NAME,
  BULK_UPDATE_NOTE,
  BULK_UPDATE_PLACEHOLDER,
  BULK_UPDATE_TEMPLATE_CSV,
  BULK_UPDATE_TEMPLATE_FILE_NAME,
  bulkUpdateExportedText,
  bulkUpdateResultText,
  checkImportText,
  importResultText,
  PRICE_MODES,
  readPriceValue,
  receiveLinesToSend,
  TOOL_TEXTS,
  type ReceiveLine,
} from './toolTexts';
import {
  chartRowsFromTiers,
  chartRowsToTiers,
  chartSavedText,
  COST_CODE_TEXTS,
  costCodeListRows,
  costCodesAppliedText,
  suggestedChartRows,
  type ChartRow,
} from './costCodeTools';
import { downloadXlsxTemplate } from './xlsxTemplate';
import { LabelPreferences } from './LabelPreferences';

const TOOLS_PATH = '/api/v1/shop/inventory/tools';
const selectClass = 'h-10 w-full rounded-md border bg-background px-3 text-sm';

export interface InventoryToolsDialogProps {
  items: readonly InventoryItem[];
  sectors: readonly string[];
  categories: readonly { key: string; label: string }[];
  labels: ExportLabels;
  wholesale: boolean;
  canMerge: boolean;
  onChanged: () => Promise<void>;
  onClose: () => void;
}

type Message = { text: string; tone: 'ok' | 'error' } | null;

/** One request at a time; each action clears the last sentence and leaves its own. */
function useToolRunner(onChanged: () => Promise<void>) {
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<Message>(null);
  const running = useRef(false);
  const run = async <T,>(send: () => Promise<T>, success: (answer: T) => string, failure: string, refresh = true): Promise<boolean> => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setMessage(null);
    try {
      const answer = await send();
      if (refresh) await onChanged();
      setMessage({ text: success(answer), tone: 'ok' });
      return true;
    } catch (error) {
      setMessage({ text: catalogFailureText(error, failure), tone: 'error' });
      return false;
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  return { busy, message, setMessage, run };
}

function saveExcelCsv(text: string, fileName: string): void {
  saveBlobFile(new Blob([wrapCsvForExcelDownload(text)], { type: 'text/csv;charset=utf-8' }), fileName);
}

function Note({ children }: { children: ReactNode }) {
  return <p className="text-sm text-muted-foreground">{children}</p>;
}

export function InventoryToolsDialog({ items, sectors, categories, labels, wholesale, canMerge, onChanged, onClose }: InventoryToolsDialogProps) {
  const { busy, message, setMessage, run } = useToolRunner(onChanged);
  const [csv, setCsv] = useState('');
  const [updateCsv, setUpdateCsv] = useState('');
  const orgSettings = useAuthStore((st) => st.activeOrgSettings);
  const savedTiers = useMemo(() => normalizeCostCodeTiers(findShopSettingsBlock(orgSettings)?.costCodeTiers) ?? null, [orgSettings]);
  const [chartRows, setChartRows] = useState<ChartRow[]>(() => chartRowsFromTiers(savedTiers));
  const [skipExisting, setSkipExisting] = useState(true);
  const codeRows = useMemo(() => costCodeListRows(items, savedTiers), [items, savedTiers]);
  const [preparing, setPreparing] = useState(false);
  const [mode, setMode] = useState<string>('increase_percent');
  const [value, setValue] = useState('5');
  const [category, setCategory] = useState('');
  const [receive, setReceive] = useState<ReceiveLine[]>([{ itemId: '', addQty: '', cost: '' }]);
  const groups = useMemo(() => duplicateNameGroups(items), [items]);
  const [groupKey, setGroupKey] = useState('');
  const [keepId, setKeepId] = useState('');
  const [combine, setCombine] = useState(true);
  const missing = items.filter((item) => !(item.barcode ?? '').trim()).length;
  const withBarcodes = items.filter((item) => (item.barcode ?? '').trim()).length;
  const group = groups.find((g) => g.key === groupKey);

  const importNow = () => {
    const check = checkImportText(csv);
    if (!check.send) {
      setMessage({ text: check.message, tone: 'error' });
      return;
    }
    void run(
      () => sendJson<{ created?: number; errors?: string[] }>(TOOLS_PATH, 'POST', { action: 'bulk-import', csv }),
      (a) => importResultText(a.created ?? 0, a.errors ?? []),
      TOOL_TEXTS.importFailed,
    );
  };

  const chooseFile = async (file: File | undefined) => {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (looksLikeBinaryFile(bytes)) {
      setMessage({ text: CSV_NOT_TEXT_MESSAGE, tone: 'error' });
      return;
    }
    setCsv(new TextDecoder().decode(bytes));
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[90vh] max-w-3xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Inventory tools</DialogTitle>
          <DialogDescription>Bulk upload, barcodes, price updates, stock receive, and exports</DialogDescription>
        </DialogHeader>
        <Tabs defaultValue="upload" onValueChange={() => setMessage(null)}>
          <TabsList className="h-auto flex-wrap justify-start">
            <TabsTrigger value="upload">Upload</TabsTrigger>
            <TabsTrigger value="bulk-update">Bulk update</TabsTrigger>
            {!wholesale && <TabsTrigger value="barcodes">Barcodes</TabsTrigger>}
            <TabsTrigger value="prices">Prices</TabsTrigger>
            <TabsTrigger value="cost-codes">Cost codes</TabsTrigger>
            <TabsTrigger value="receive">Receive</TabsTrigger>
            <TabsTrigger value="export">Export</TabsTrigger>
            {canMerge && <TabsTrigger value="merge">Merge</TabsTrigger>}
          </TabsList>
          {message && (
            <p role="status" className={message.tone === 'ok' ? 'mt-3 text-sm text-emerald-700 dark:text-emerald-400' : 'mt-3 text-sm text-destructive'}>
              {message.text}
            </p>
          )}

          <TabsContent value="bulk-update" className="space-y-3">
            <Note>{BULK_UPDATE_NOTE}</Note>
            <div className="flex flex-wrap gap-2">
              <Button variant="outline" onClick={() => saveExcelCsv(BULK_UPDATE_TEMPLATE_CSV, BULK_UPDATE_TEMPLATE_FILE_NAME)}>
                Blank CSV template
              </Button>
              <Button
                variant="outline"
                disabled={busy}
                onClick={() =>
                  void run(
                    () => sendJson<{ csv?: string; rowCount?: number }>(TOOLS_PATH, 'POST', { action: 'bulk-update-export' }),
                    (a) => {
                      saveExcelCsv(a.csv ?? '', BULK_UPDATE_EXPORT_FILE_NAME);
                      return bulkUpdateExportedText(a.rowCount ?? 0);
                    },
                    TOOL_TEXTS.bulkUpdateExportFailed,
                    false,
                  )
                }
              >
                Download current inventory CSV
              </Button>
            </div>
            <Textarea aria-label="Bulk update CSV" rows={8} placeholder={BULK_UPDATE_PLACEHOLDER} value={updateCsv} onChange={(e) => setUpdateCsv(e.target.value)} />
            <Button
              disabled={busy || updateCsv.trim() === ''}
              onClick={() =>
                void run(
                  () => sendJson<{ updated?: number; parseErrors?: string[]; errors?: string[] }>(TOOLS_PATH, 'POST', { action: 'bulk-update', csv: updateCsv }),
                  (a) => bulkUpdateResultText(a.updated ?? 0, a.parseErrors, a.errors),
                  TOOL_TEXTS.bulkUpdateFailed,
                )
              }
            >
              Apply bulk update
            </Button>
          </TabsContent>

          <TabsContent value="upload" className="space-y-3">
            <div className="flex flex-wrap gap-2">
              <Button
                variant="outline"
                disabled={preparing}
                onClick={async () => {
                  setPreparing(true);
                  try {
                    await downloadXlsxTemplate(sectors);
                  } catch {
                    setMessage({ text: TOOL_TEXTS.xlsxFailed, tone: 'error' });
                  } finally {
                    setPreparing(false);
                  }
                }}
              >
                {preparing ? 'Preparing…' : 'Download for Excel (.xlsx)'}
              </Button>
              <Button variant="outline" onClick={() => saveBlobFile(new Blob([csvTemplateText(sectors)], { type: 'text/csv;charset=utf-8' }), CSV_TEMPLATE_FILE_NAME)}>
                Download CSV
              </Button>
              <Label className="inline-flex h-10 cursor-pointer items-center rounded-md border px-4 text-sm font-medium">
                Choose CSV file
                <input type="file" accept=".csv" className="sr-only" onChange={(e) => void chooseFile(e.target.files?.[0])} />
              </Label>
            </div>
            <Textarea aria-label="CSV text" rows={8} placeholder="Or paste CSV here…" value={csv} onChange={(e) => setCsv(e.target.value)} />
            <Button disabled={busy} onClick={importNow}>
              Import products
            </Button>
          </TabsContent>

          {!wholesale && (
            <TabsContent value="barcodes" className="space-y-3">
              <LabelPreferences run={run} busy={busy} />
              <Note>Generate barcodes for all products that do not have one yet.</Note>
              <p className="text-sm font-medium">{missing > 0 ? `${missing} item(s) missing a barcode` : TOOL_TEXTS.allHaveBarcodes}</p>
              <Button
                disabled={busy || missing === 0}
                onClick={() =>
                  void run(
                    () => sendJson<{ updated?: number }>(TOOLS_PATH, 'POST', { action: 'bulk-barcodes', onlyMissing: true }),
                    (a) => `Generated barcodes for ${a.updated ?? 0} item(s).`,
                    TOOL_TEXTS.barcodesFailed,
                  )
                }
              >
                Generate {missing} barcode(s)
              </Button>
            </TabsContent>
          )}

          <TabsContent value="cost-codes" className="space-y-3">
            <Note>{COST_CODE_TEXTS.note}</Note>
            {canMerge ? (
              <div className="space-y-2 rounded-md border p-3">
                <p className="text-sm font-medium">{COST_CODE_TEXTS.chart}</p>
                {chartRows.length === 0 && <Note>{COST_CODE_TEXTS.noChart}</Note>}
                {chartRows.map((row, index) => (
                  <div key={index} className="flex gap-2" data-testid="cost-chart-row">
                    <Input
                      aria-label="Code"
                      placeholder="Code"
                      className="w-24 uppercase"
                      value={row.code}
                      onChange={(e) => setChartRows((rows) => rows.map((r, i) => (i === index ? { ...r, code: filterCostCodeInput(e.target.value) } : r)))}
                    />
                    <Input
                      aria-label="Purchase ₹"
                      placeholder="Purchase ₹"
                      inputMode="numeric"
                      className="w-32"
                      value={row.amount}
                      onChange={(e) => setChartRows((rows) => rows.map((r, i) => (i === index ? { ...r, amount: e.target.value } : r)))}
                    />
                    <Button variant="ghost" size="sm" onClick={() => setChartRows((rows) => rows.filter((_, i) => i !== index))}>
                      Remove
                    </Button>
                  </div>
                ))}
                <div className="flex flex-wrap gap-2">
                  <Button variant="outline" size="sm" onClick={() => setChartRows(suggestedChartRows())}>
                    Load suggested
                  </Button>
                  <Button variant="outline" size="sm" onClick={() => setChartRows((rows) => [...rows, { code: '', amount: '' }])}>
                    + Add row
                  </Button>
                  <Button
                    size="sm"
                    disabled={busy}
                    onClick={() => {
                      const tiers = chartRowsToTiers(chartRows);
                      void run(
                        () => sendJson<{ tiers?: Record<string, number> | null }>(TOOLS_PATH, 'POST', { action: 'save-cost-code-tiers', tiers }),
                        (a) => {
                          useAuthStore.getState().mergeActiveOrgShopSettings({ costCodeTiers: a.tiers ?? null });
                          setChartRows(chartRowsFromTiers(a.tiers ?? null));
                          return chartSavedText(a.tiers ?? null);
                        },
                        COST_CODE_TEXTS.saveFailed,
                        false,
                      );
                    }}
                  >
                    Save chart
                  </Button>
                  <Button
                    size="sm"
                    variant="outline"
                    disabled={busy}
                    onClick={() =>
                      void run(
                        () => sendJson(TOOLS_PATH, 'POST', { action: 'save-cost-code-tiers', tiers: null }),
                        () => {
                          useAuthStore.getState().mergeActiveOrgShopSettings({ costCodeTiers: null });
                          setChartRows([]);
                          return chartSavedText(null);
                        },
                        COST_CODE_TEXTS.clearFailed,
                        false,
                      )
                    }
                  >
                    Clear chart
                  </Button>
                </div>
              </div>
            ) : (
              <Note>{COST_CODE_TEXTS.readOnly}</Note>
            )}
            <div className="space-y-1">
              <p className="text-sm font-medium">{savedTiers ? COST_CODE_TEXTS.listWithChart : COST_CODE_TEXTS.listAuto}</p>
              {codeRows.length === 0 ? (
                <Note>{COST_CODE_TEXTS.noCodes}</Note>
              ) : (
                <table className="w-full text-sm" data-testid="cost-code-list">
                  <thead className="border-b text-left">
                    <tr>
                      <th className="py-1">Code</th>
                      <th className="py-1">{savedTiers ? 'Chart ₹' : 'Avg purchase ₹'}</th>
                      <th className="py-1">Items</th>
                      <th className="py-1">Type</th>
                    </tr>
                  </thead>
                  <tbody>
                    {codeRows.map((row) => (
                      <tr key={row.code} className="border-b">
                        <td className="py-1 font-mono">{row.code}</td>
                        <td className="py-1 tabular-nums">{row.amount === null ? '—' : savedTiers ? String(row.amount) : row.amount.toFixed(2)}</td>
                        <td className="py-1 tabular-nums">{row.count}</td>
                        <td className="py-1">{row.type}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              )}
            </div>
            <div className="space-y-2 rounded-md border p-3">
              <Note>{savedTiers ? COST_CODE_TEXTS.applyWithChart : COST_CODE_TEXTS.applyAuto}</Note>
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={skipExisting} onChange={(e) => setSkipExisting(e.target.checked)} />
                {COST_CODE_TEXTS.skipExisting}
              </label>
              <Button
                disabled={busy}
                onClick={() =>
                  void run(
                    () => sendJson<{ updated?: number }>(TOOLS_PATH, 'POST', { action: 'apply-cost-codes', skipExisting }),
                    (a) => costCodesAppliedText(a.updated ?? 0),
                    COST_CODE_TEXTS.applyFailed,
                  )
                }
              >
                Apply codes to inventory
              </Button>
            </div>
          </TabsContent>

          <TabsContent value="prices" className="grid gap-3 sm:grid-cols-3">
            <div className="space-y-1">
              <Label htmlFor="price-mode">Update mode</Label>
              <select id="price-mode" className={selectClass} value={mode} onChange={(e) => setMode(e.target.value)}>
                {PRICE_MODES.map((m) => (
                  <option key={m.value} value={m.value}>
                    {m.label}
                  </option>
                ))}
              </select>
            </div>
            <div className="space-y-1">
              <Label htmlFor="price-value">Value</Label>
              <Input id="price-value" inputMode="decimal" value={value} onChange={(e) => setValue(e.target.value)} />
            </div>
            <div className="space-y-1">
              <Label htmlFor="price-category">Category (optional)</Label>
              <select id="price-category" className={selectClass} value={category} onChange={(e) => setCategory(e.target.value)}>
                <option value="">All categories</option>
                {categories.map((c) => (
                  <option key={c.key} value={c.key}>
                    {c.label}
                  </option>
                ))}
              </select>
            </div>
            <div className="sm:col-span-3">
              <Button
                disabled={busy}
                onClick={() => {
                  const amount = readPriceValue(value);
                  if (amount === null) {
                    setMessage({ text: TOOL_TEXTS.invalidPrice, tone: 'error' });
                    return;
                  }
                  void run(
                    () => sendJson<{ updated?: number }>(TOOLS_PATH, 'POST', { action: 'bulk-prices', mode, value: amount, category: category || null }),
                    (a) => `Updated prices on ${a.updated ?? 0} item(s).`,
                    TOOL_TEXTS.pricesFailed,
                  );
                }}
              >
                Apply price update
              </Button>
            </div>
          </TabsContent>

          <TabsContent value="receive" className="space-y-3">
            <Note>Record incoming stock from a supplier delivery. Quantities are added to current stock.</Note>
            {receive.map((line, index) => (
              <div key={index} className="grid gap-2 sm:grid-cols-[2fr_1fr_1fr]">
                <select
                  aria-label="Product"
                  className={selectClass}
                  value={line.itemId}
                  onChange={(e) => setReceive((rows) => rows.map((r, i) => (i === index ? { ...r, itemId: e.target.value } : r)))}
                >
                  <option value="">Select item…</option>
                  {items.map((item) => (
                    <option key={item.id} value={item.id}>
                      {`${item.name} · ${item.size ?? '—'} (qty ${item.quantity})`}
                    </option>
                  ))}
                </select>
                <Input aria-label="Add qty" placeholder="Add qty" inputMode="numeric" value={line.addQty} onChange={(e) => setReceive((rows) => rows.map((r, i) => (i === index ? { ...r, addQty: e.target.value } : r)))} />
                <Input aria-label="New cost (₹, optional)" placeholder="Leave blank to keep current cost" inputMode="decimal" value={line.cost} onChange={(e) => setReceive((rows) => rows.map((r, i) => (i === index ? { ...r, cost: e.target.value } : r)))} />
              </div>
            ))}
            <div className="flex gap-2">
              <Button variant="outline" onClick={() => setReceive((rows) => [...rows, { itemId: '', addQty: '', cost: '' }])}>
                + Add another line
              </Button>
              <Button
                disabled={busy}
                onClick={() => {
                  const lines = receiveLinesToSend(receive);
                  if (lines.length === 0) {
                    setMessage({ text: TOOL_TEXTS.receiveNothing, tone: 'error' });
                    return;
                  }
                  void run(
                    async () => {
                      const answer = await sendJson<{ updated?: number }>(TOOLS_PATH, 'POST', { action: 'receive-stock', lines });
                      setReceive([{ itemId: '', addQty: '', cost: '' }]);
                      return answer;
                    },
                    (a) => `Received stock for ${a.updated ?? 0} item(s).`,
                    TOOL_TEXTS.receiveFailed,
                  );
                }}
              >
                Receive stock
              </Button>
            </div>
          </TabsContent>

          <TabsContent value="export" className="space-y-3">
            <Note>Download a CSV of all products with barcodes — useful for backup or external label software.</Note>
            <Button
              variant="outline"
              onClick={() => {
                const { text, count } = barcodeExportCsv(items, labels);
                if (count === 0) {
                  setMessage({ text: TOOL_TEXTS.noBarcodes, tone: 'error' });
                  return;
                }
                saveBlobFile(new Blob([text], { type: 'text/csv;charset=utf-8' }), BARCODE_EXPORT_FILE_NAME);
                setMessage({ text: `Exported ${count} barcode(s) to CSV.`, tone: 'ok' });
              }}
            >
              Export barcodes CSV ({withBarcodes} items)
            </Button>
          </TabsContent>

          {canMerge && (
            <TabsContent value="merge" className="space-y-3">
              <Note>Hard merge duplicate products with the same name. Pick one row to keep; others are permanently deleted. Owner/partner only.</Note>
              {groups.length === 0 ? (
                <Note>{TOOL_TEXTS.noDuplicates}</Note>
              ) : (
                <div className="grid gap-3 sm:grid-cols-2">
                  <div className="space-y-1">
                    <Label htmlFor="merge-group">Duplicate group</Label>
                    <select
                      id="merge-group"
                      className={selectClass}
                      value={groupKey}
                      onChange={(e) => {
                        setGroupKey(e.target.value);
                        setKeepId('');
                      }}
                    >
                      <option value="">Select…</option>
                      {groups.map((g) => (
                        <option key={g.key} value={g.key}>{`${g.name} (${g.items.length} rows)`}</option>
                      ))}
                    </select>
                  </div>
                  <div className="space-y-1">
                    <Label htmlFor="merge-keep">Keep this row</Label>
                    <select id="merge-keep" className={selectClass} value={keepId} onChange={(e) => setKeepId(e.target.value)} disabled={!group}>
                      <option value="">Select row to keep…</option>
                      {group?.items.map((item) => (
                        <option key={item.id} value={item.id}>
                          {mergeRowOptionText(item)}
                        </option>
                      ))}
                    </select>
                  </div>
                  <label className="flex items-center gap-2 text-sm sm:col-span-2">
                    <input type="checkbox" checked={combine} onChange={(e) => setCombine(e.target.checked)} />
                    Add merged rows&apos; stock quantities to the kept product
                  </label>
                </div>
              )}
              <Button
                variant="destructive"
                disabled={busy || !group || keepId === ''}
                onClick={() => {
                  if (!group) return;
                  const mergeItemIds = group.items.map((i) => i.id).filter((id) => id !== keepId);
                  if (!window.confirm(`Permanently merge ${mergeItemIds.length} duplicate row(s) into the kept product? This cannot be undone.`)) return;
                  void run(
                    async () => {
                      const answer = await sendJson<{ mergedCount?: number; stockAdded?: number }>(TOOLS_PATH, 'POST', {
                        action: 'merge',
                        keepItemId: keepId,
                        mergeItemIds,
                        combineStock: combine,
                      });
                      setGroupKey('');
                      setKeepId('');
                      return answer;
                    },
                    (a) => mergeResultText(a.mergedCount ?? 0, a.stockAdded ?? 0, combine),
                    TOOL_TEXTS.mergeFailed,
                  );
                }}
              >
                Hard merge duplicates
              </Button>
            </TabsContent>
          )}
        </Tabs>
      </DialogContent>
    </Dialog>
  );
}
