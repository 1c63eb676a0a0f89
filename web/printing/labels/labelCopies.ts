/** Copies expanded into stickers, and stickers paired across the two-across roll. */
import { clampCopies, LABEL_MAX_COPIES } from './labelDocument';

interface WithCopies {
  copies?: number | null;
}

/** One entry per sticker, in order; each entry's copies kept within 1..500. */
export function flattenLabelCopies<T extends WithCopies>(docs: readonly T[]): T[] {
  const out: T[] = [];
  for (const doc of docs) {
    const copies = clampCopies(doc.copies ?? 1, LABEL_MAX_COPIES);
    for (let i = 0; i < copies; i += 1) out.push(doc);
  }
  return out;
}

/** Pairs for the two columns; an odd last sticker leaves the right slot empty. */
export function pairLabelSlots<T>(list: readonly T[]): [T, T | null][] {
  const rows: [T, T | null][] = [];
  for (let i = 0; i < list.length; i += 2) rows.push([list[i] as T, i + 1 < list.length ? (list[i + 1] as T) : null]);
  return rows;
}

export function labelSheetRowsFromDocuments<T extends WithCopies>(docs: readonly T[]): [T, T | null][] {
  return pairLabelSlots(flattenLabelCopies(docs));
}

/** Sticker markup two to a row. */
export function wrapLabelBlocksIntoRows(htmlBlocks: readonly string[]): string[] {
  return pairLabelSlots(htmlBlocks).map(([left, right]) => `<div class="label-row">${left}${right ?? '<div class="label-slot label-empty"></div>'}</div>`);
}

/** Stickers a batch prints: each item's copies within 1..500, summed. */
export function totalBatchLabelCount(items: readonly WithCopies[]): number {
  return items.reduce((sum, item) => sum + clampCopies(item.copies ?? 1, LABEL_MAX_COPIES), 0);
}
