/** The sentences of the inventory tools, and the rules that decide what a tool sends. */
import { csvRowsToImport, CSV_NOT_TEXT_MESSAGE, looksLikeBinaryText, parseCsvText } from '../importexport/csvImport';

export const TOOL_TEXTS = {
  emptyImport: 'Paste CSV text or choose a file first',
  noValidRows: 'No valid rows found',
  importFailed: 'Bulk import failed',
  barcodesFailed: 'Bulk barcode generation failed',
  allHaveBarcodes: 'All items already have barcodes.',
  invalidPrice: 'Enter a valid price value',
  pricesFailed: 'Bulk price update failed',
  receiveNothing: 'Add at least one item with quantity to receive',
  receiveFailed: 'Stock receive failed',
  noBarcodes: 'No items have barcodes yet',
  noDuplicates: 'No duplicate product names found.',
  mergeFailed: 'Merge failed',
  xlsxFailed: 'Could not build Excel template',
  bulkUpdateExportFailed: 'Could not export bulk-update CSV',
  bulkUpdateFailed: 'Bulk update failed',
} as const;

export const BULK_UPDATE_NOTE =
  'Update existing variants by Item ID. Download CSV (tab-separated for Excel) or export current inventory, edit, then paste back. Use Discount Percentage or Discount Amount (not both). Opening stock and date apply only when opening stock was never set.';
export const BULK_UPDATE_PLACEHOLDER = 'Paste CSV: Item ID, Product Name, Barcode, Discount %, Discount Amount, Opening Stock, Date, GST…';
export const BULK_UPDATE_TEMPLATE_FILE_NAME = 'inventory-bulk-update-template.csv';
export const BULK_UPDATE_EXPORT_FILE_NAME = 'inventory-bulk-update.csv';
export const BULK_UPDATE_TEMPLATE_CSV =
  'Item ID,Product Name,Barcode,Discount Percentage,Discount Amount,Opening Stock,Date,GST,Created At\n,Sample product,8901234567890,10,,50,2026-04-01,5,\n';

export function bulkUpdateExportedText(rowCount: number): string {
  return `Downloaded CSV for ${rowCount} item(s). Edit and paste back below.`;
}

/** "Updated <n> item(s)." and the first three problems, joined with spaces. */
export function bulkUpdateResultText(updated: number, parseErrors: readonly string[] = [], errors: readonly string[] = []): string {
  return [`Updated ${updated} item(s).`, ...[...parseErrors, ...errors].slice(0, 3)].join(' ');
}

export type ImportCheck = { send: true } | { send: false; message: string };

/** Whether pasted text goes to the cloud: never empty, never a workbook, never without one valid row. */
export function checkImportText(text: string): ImportCheck {
  if (text.trim() === '') return { send: false, message: TOOL_TEXTS.emptyImport };
  if (looksLikeBinaryText(text)) return { send: false, message: CSV_NOT_TEXT_MESSAGE };
  const { items, errors } = csvRowsToImport(parseCsvText(text));
  if (items.length === 0) return { send: false, message: errors[0] ?? TOOL_TEXTS.noValidRows };
  return { send: true };
}

export function importResultText(created: number, errors: readonly string[]): string {
  const failed = errors.length > 0 ? ` ${errors.length} row(s) failed.` : '';
  return `Imported ${created} product(s).${failed}`;
}

export const PRICE_MODES = [
  { value: 'increase_percent', label: 'Increase by %' },
  { value: 'decrease_percent', label: 'Decrease by %' },
  { value: 'add', label: 'Add ₹ amount' },
  { value: 'subtract', label: 'Subtract ₹ amount' },
  { value: 'set', label: 'Set fixed price (₹)' },
] as const;

/** A typed price value: a finite number of at least 0, else null. */
export function readPriceValue(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) && n >= 0 ? n : null;
}

export interface ReceiveLine {
  itemId: string;
  addQty: string;
  cost: string;
}

/** The receive rows worth sending: an item and a quantity above 0; a blank cost keeps the current one. */
export function receiveLinesToSend(lines: readonly ReceiveLine[]): { itemId: string; addQty: number; costRupees: number | null }[] {
  return lines
    .filter((line) => line.itemId !== '' && Number(line.addQty) > 0)
    .map((line) => {
      const cost = line.cost.trim() === '' ? null : Number(line.cost);
      return { itemId: line.itemId, addQty: Number(line.addQty), costRupees: cost !== null && Number.isFinite(cost) && cost >= 0 ? cost : null };
    });
}
