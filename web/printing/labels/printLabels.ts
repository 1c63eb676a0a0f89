/** Label sheets and batches sent through the print runtime, which picks the printer or the browser. */
import { printRuntime } from '../runtime/PrintRuntime';
import type { PrintResult } from '../runtime/printJob';
import { buildLabelDocument, type LabelData } from './labelDocument';
import type { LabelSize } from './labelGeometry';
import type { LabelBatchItem } from './labelSheetHtml';

export function printLabelSheet(size: LabelSize, data: LabelData, copies: number, orgSettings: unknown): Promise<PrintResult> {
  const document = buildLabelDocument({ data, size, copies });
  return printRuntime({ kind: 'label', document: document as unknown as Record<string, unknown> }, { orgSettings });
}

export function printLabelBatch(size: LabelSize, items: readonly LabelBatchItem[], orgSettings: unknown): Promise<PrintResult> {
  const documents = items.map((item) => buildLabelDocument({ data: item.data, size, copies: item.copies }) as unknown as Record<string, unknown>);
  return printRuntime({ kind: 'label_batch', size, documents }, { orgSettings });
}
