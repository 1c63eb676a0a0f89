/** What the tools take out of the catalogue: the barcode CSV, and duplicate-name groups for merging. */
import { formatINR } from '@/foundation/format';
import type { InventoryItem } from '../records/inventoryItem';
import { csvCell, wrapCsvForExcelDownload } from './csvImport';

export const BARCODE_EXPORT_HEADER = 'name,size,barcode,price,quantity,category,subCategory,expiryDate';
export const BARCODE_EXPORT_FILE_NAME = 'inventory-barcodes.csv';

export interface ExportLabels {
  category: (key: string | null) => string | null;
  subCategory: (categoryKey: string | null, key: string | null) => string | null;
}

function metaText(item: InventoryItem, key: string): string | null {
  const value = item.sectorMeta?.[key];
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

function isoDay(value: string | null): string {
  if (!value) return '';
  const match = /^\d{4}-\d{2}-\d{2}/.exec(value);
  return match ? match[0] : '';
}

/**
 * The barcode CSV, prepared for Excel. A line break inside a field becomes a space: the Excel
 * wrapper reads line by line, so a break would tear the row in two.
 */
export function barcodeExportCsv(items: readonly InventoryItem[], labels: ExportLabels): { text: string; count: number } {
  const rows = items.filter((item) => (item.barcode ?? '').trim() !== '');
  const lines = rows.map((item) => {
    const category = metaText(item, 'category');
    const sub = metaText(item, 'subCategory');
    const cells = [
      item.name,
      item.size ?? '',
      item.barcode ?? '',
      item.sellPaise !== null ? formatINR(item.sellPaise) : '',
      String(item.quantity),
      (category && labels.category(category)) ?? category ?? '',
      (sub && labels.subCategory(category, sub)) ?? sub ?? '',
      isoDay(item.expiryDate),
    ];
    return cells.map((cell) => csvCell(cell.replace(/\r\n|\r|\n/g, ' '))).join(',');
  });
  return { text: wrapCsvForExcelDownload([BARCODE_EXPORT_HEADER, ...lines].join('\n') + '\n'), count: rows.length };
}

export interface DuplicateGroup {
  key: string;
  name: string;
  items: InventoryItem[];
}

/** Items sharing a name once trimmed and lower-cased, groups of two or more, ordered by name. */
export function duplicateNameGroups(items: readonly InventoryItem[]): DuplicateGroup[] {
  const groups = new Map<string, DuplicateGroup>();
  for (const item of items) {
    const key = item.name.trim().toLowerCase();
    if (key === '') continue;
    const group = groups.get(key) ?? { key, name: item.name.trim(), items: [] };
    group.items.push(item);
    groups.set(key, group);
  }
  return [...groups.values()].filter((g) => g.items.length >= 2).sort((a, b) => a.key.localeCompare(b.key));
}

/** "Size M · qty 2 · 890…" for the keep-row choice. */
export function mergeRowOptionText(item: InventoryItem): string {
  const size = item.size?.trim() ? `Size ${item.size.trim()}` : 'No size';
  const barcode = item.barcode?.trim() ? ` · ${item.barcode.trim()}` : '';
  return `${size} · qty ${item.quantity}${barcode}`;
}

/** The sentence after a merge. */
export function mergeResultText(mergedCount: number, stockAdded: number, combined: boolean): string {
  const extra = combined && stockAdded > 0 ? ` Combined ${stockAdded} extra units into stock.` : '';
  return `Merged ${mergedCount} duplicate(s).${extra}`;
}
