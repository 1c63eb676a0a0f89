import { parseInvoicePaperSize, type InvoicePaperSize } from './invoicePaper';
import { findShopSettingsBlock, readShopBlockForWrite, withShopBlock } from './shopSettingsBlock';
import { isSettingsRecord, ownValue, readBoolean, readString, readTrimmed, type SettingsRecord } from './settingsValues';
import { defaultLabelForWholesaleColumnSource } from './wholesaleColumns';

export const PART_NUMBER_DISPLAYS = ['partNumber', 'accession', 'none'] as const;
export type PartNumberDisplay = (typeof PART_NUMBER_DISPLAYS)[number];

/** One stored line column of the wholesale invoice. */
export interface WholesaleInvoiceColumn {
  id: string;
  label: string;
  source?: string;
  enabled?: boolean;
}

/** The wholesale invoice block (shop settings → "wholesale" → "invoice"). */
export interface WholesaleInvoiceSettings {
  paperSize?: InvoicePaperSize;
  partNumberDisplay?: PartNumberDisplay;
  showPartNumberColumn?: boolean;
  partNumberColumnLabel?: string;
  showMrpColumn?: boolean;
  columns?: WholesaleInvoiceColumn[];
}

/** A column of the invoice as printed. */
export interface WholesaleColumnPlanEntry {
  id: string;
  label: string;
  source: string;
}

export const DEFAULT_PART_COLUMN_LABEL = 'Part No.';

function readColumn(value: unknown): WholesaleInvoiceColumn | undefined {
  if (!isSettingsRecord(value)) return undefined;
  const id = readTrimmed(ownValue(value, 'id'));
  if (id === undefined) return undefined;
  const source = readString(ownValue(value, 'source'));
  const column: WholesaleInvoiceColumn = {
    id,
    label: readString(ownValue(value, 'label')) ?? defaultLabelForWholesaleColumnSource(source),
  };
  if (source !== undefined) column.source = source;
  const enabled = readBoolean(ownValue(value, 'enabled'));
  if (enabled !== undefined) column.enabled = enabled;
  return column;
}

/** Reads one wholesale invoice block, each field only when it has the right type. */
export function readWholesaleInvoiceBlock(value: unknown): WholesaleInvoiceSettings {
  if (!isSettingsRecord(value)) return {};
  const block: WholesaleInvoiceSettings = {};
  const paperSize = parseInvoicePaperSize(ownValue(value, 'paperSize'));
  if (paperSize) block.paperSize = paperSize;
  const display = ownValue(value, 'partNumberDisplay');
  if ((PART_NUMBER_DISPLAYS as readonly unknown[]).includes(display)) block.partNumberDisplay = display as PartNumberDisplay;
  const showPart = readBoolean(ownValue(value, 'showPartNumberColumn'));
  if (showPart !== undefined) block.showPartNumberColumn = showPart;
  const label = readString(ownValue(value, 'partNumberColumnLabel'));
  if (label !== undefined) block.partNumberColumnLabel = label;
  const showMrp = readBoolean(ownValue(value, 'showMrpColumn'));
  if (showMrp !== undefined) block.showMrpColumn = showMrp;
  const columns = ownValue(value, 'columns');
  if (Array.isArray(columns)) {
    block.columns = columns.map(readColumn).filter((c): c is WholesaleInvoiceColumn => c !== undefined);
  }
  return block;
}

function wholesaleInvoiceValue(settings: unknown): unknown {
  const wholesale = ownValue(findShopSettingsBlock(settings), 'wholesale');
  return isSettingsRecord(wholesale) ? ownValue(wholesale, 'invoice') : undefined;
}

/** The wholesale invoice block of an organisation's settings (empty when there is none). */
export function parseWholesaleInvoiceSettings(settings: unknown): WholesaleInvoiceSettings {
  return readWholesaleInvoiceBlock(wholesaleInvoiceValue(settings));
}

/** Wholesale bills use their own GST line layout once the shop has set any of its choices. */
export function shouldUseWholesaleGstLineLayout(settings: unknown): boolean {
  if (!isSettingsRecord(wholesaleInvoiceValue(settings))) return false;
  const block = parseWholesaleInvoiceSettings(settings);
  return (
    block.paperSize !== undefined ||
    block.partNumberDisplay !== undefined ||
    block.showMrpColumn !== undefined ||
    block.showPartNumberColumn !== undefined ||
    (block.columns?.length ?? 0) > 0
  );
}

function partColumnLabel(block: WholesaleInvoiceSettings): string {
  return readTrimmed(block.partNumberColumnLabel) ?? DEFAULT_PART_COLUMN_LABEL;
}

function column(id: string, source: string, label = defaultLabelForWholesaleColumnSource(source)): WholesaleColumnPlanEntry {
  return { id, label, source };
}

/**
 * The printed columns of a wholesale bill: the shop's enabled columns when it stored any,
 * else the standard set. Undefined when the wholesale layout does not apply.
 */
export function resolveWholesaleInvoiceColumnPlan(settings: unknown): WholesaleColumnPlanEntry[] | undefined {
  if (!shouldUseWholesaleGstLineLayout(settings)) return undefined;
  const block = parseWholesaleInvoiceSettings(settings);
  if (block.columns && block.columns.length > 0) {
    return block.columns
      .filter((c) => c.enabled !== false)
      .map((c) => ({ id: c.id, label: c.label, source: c.source ?? 'manual' }));
  }
  const display = block.partNumberDisplay ?? 'partNumber';
  const plan = [column('desc', 'description')];
  if (block.showPartNumberColumn !== false && display !== 'none') {
    plan.push(column('part', display === 'accession' ? 'accession' : 'partNumber', partColumnLabel(block)));
  }
  plan.push(column('hsn', 'hsn'), column('qty', 'qty'), column('unit', 'unit'));
  if (block.showMrpColumn === true) plan.push(column('mrp', 'mrp'));
  plan.push(column('rate', 'rate'), column('amount', 'amount'));
  return plan;
}

/** The column list the settings editor starts from. */
export function wholesaleColumnDefsForEditing(settings: unknown): WholesaleInvoiceColumn[] {
  const block = parseWholesaleInvoiceSettings(settings);
  if (block.columns && block.columns.length > 0) return block.columns.map((c) => ({ ...c }));
  const display = block.partNumberDisplay ?? 'partNumber';
  const partShown = block.showPartNumberColumn !== false;
  const row = (id: string, source: string, enabled: boolean, label?: string): WholesaleInvoiceColumn => ({
    id,
    label: label ?? defaultLabelForWholesaleColumnSource(source),
    source,
    enabled,
  });
  return [
    row('desc', 'description', true),
    row('part', 'partNumber', partShown && display === 'partNumber', partColumnLabel(block)),
    row('accession', 'accession', partShown && display === 'accession'),
    row('hsn', 'hsn', true),
    row('qty', 'qty', true),
    row('unit', 'unit', true),
    row('mrp', 'mrp', block.showMrpColumn === true),
    row('rate', 'rate', true),
    row('amount', 'amount', true),
  ];
}

/** A new column with a header of the shop's own. */
export function newCustomWholesaleColumn(now: number = Date.now()): WholesaleInvoiceColumn {
  return { id: `custom-${now.toString(36)}`, label: 'Custom', source: 'manual', enabled: true };
}

const WHOLESALE_FIELDS = [
  'paperSize',
  'partNumberDisplay',
  'showPartNumberColumn',
  'partNumberColumnLabel',
  'showMrpColumn',
  'columns',
] as const;

/**
 * Overlays a patch on the wholesale invoice block and writes it back under "wholesale" →
 * "invoice", leaving the rest of the settings as they were. A patch field set to null clears
 * it; a field of the wrong type is ignored.
 */
export function mergeWholesaleInvoiceSettings(settings: unknown, patch: unknown): SettingsRecord {
  const block = readShopBlockForWrite(settings);
  const wholesale = isSettingsRecord(ownValue(block, 'wholesale')) ? { ...(block.wholesale as SettingsRecord) } : {};
  const next: WholesaleInvoiceSettings = readWholesaleInvoiceBlock(ownValue(wholesale, 'invoice'));
  if (isSettingsRecord(patch)) {
    const parsedPatch = readWholesaleInvoiceBlock(patch);
    for (const field of WHOLESALE_FIELDS) {
      const value = ownValue(patch, field);
      if (value === null) delete next[field];
      else if (parsedPatch[field] !== undefined) (next as SettingsRecord)[field] = parsedPatch[field];
    }
  }
  wholesale.invoice = next;
  return withShopBlock(settings, { ...block, wholesale });
}
