/** The fields a work order is read into, in display order, with their labels. */
export const WORK_ORDER_FIELDS = [
  { field: 'workOrderNumber', label: 'Work Order Number' },
  { field: 'workOrderDate', label: 'Work Order Date' },
  { field: 'timeOfCompletion', label: 'Time of Completion' },
  { field: 'expectedCompletionDate', label: 'Expected Completion Date' },
  { field: 'clientName', label: 'Client Name' },
  { field: 'headOfAccount', label: 'Head of Account' },
  { field: 'projectName', label: 'Project Name' },
  { field: 'projectLocation', label: 'Project Location' },
  { field: 'description', label: 'Description' },
  { field: 'contractAmount', label: 'Tender Amount (₹) — final' },
  { field: 'tenderAmount', label: 'Tender Amount (₹) — final' },
  { field: 'paymentTerms', label: 'Payment Terms' },
] as const;

export type WorkOrderField = (typeof WORK_ORDER_FIELDS)[number]['field'];

export interface ExtractedField {
  field: string;
  value: unknown;
  confidence: number;
  status?: string;
}

export type ExtractionStatus = 'PENDING' | 'COMPLETED' | 'FAILED';

export interface Extraction {
  status: ExtractionStatus;
  extractedFields: ExtractedField[];
  errorMessage: string | null;
}

export const TENDER_NOTE = 'This is the final tender amount — the only revenue for this work order.';

const KNOWN = new Set<string>(WORK_ORDER_FIELDS.map((f) => f.field));

/**
 * The fields the form shows: the returned ones in the cloud's order, then every known field not
 * returned; unknown fields are left out. Of the two tender rows only one ever shows.
 */
export function reviewFields(extracted: readonly ExtractedField[]): WorkOrderField[] {
  const order: WorkOrderField[] = [];
  for (const f of extracted) if (KNOWN.has(f.field) && !order.includes(f.field as WorkOrderField)) order.push(f.field as WorkOrderField);
  for (const f of WORK_ORDER_FIELDS) if (!order.includes(f.field)) order.push(f.field);
  const tender = order.includes('tenderAmount') && extracted.some((f) => f.field === 'tenderAmount') ? 'contractAmount' : null;
  const drop = tender ?? (extracted.some((f) => f.field === 'contractAmount') ? 'tenderAmount' : 'contractAmount');
  return order.filter((f) => f !== drop);
}

export function fieldLabel(field: WorkOrderField): string {
  return WORK_ORDER_FIELDS.find((f) => f.field === field)?.label ?? field;
}

/** The user's correction when typed, else the extracted value as text, else empty. */
export function fieldValue(field: string, extracted: readonly ExtractedField[], corrections: Readonly<Record<string, string>>): string {
  if (Object.prototype.hasOwnProperty.call(corrections, field)) return corrections[field] ?? '';
  const found = extracted.find((f) => f.field === field);
  return found && found.value !== null && found.value !== undefined ? String(found.value) : '';
}

/** "88% confidence" for 0.876; nothing at 0. */
export function confidenceText(field: string, extracted: readonly ExtractedField[]): string | null {
  const c = extracted.find((f) => f.field === field)?.confidence ?? 0;
  return c > 0 ? `${Math.round(c * 100)}% confidence` : null;
}

/** The chosen file's line: name, size in KB, and where it came from. */
export function chosenFileText(name: string, sizeBytes: number, fromCamera: boolean): string {
  let text = `${name} · ${Math.round(sizeBytes / 1024)} KB`;
  if (fromCamera) text += ' · Camera photo';
  if (/\.(heic|heif)$/i.test(name)) text += ' · HEIC (converted on upload)';
  return text;
}

export const POLL_MS = 2000;
export const AI_WAIT_MS = 120_000;

export const TEXTS = {
  slow: 'AI extraction is taking longer than expected. Fill in the fields below — extracted values will appear if AI finishes.',
  refused: 'Could not load extraction status. Fill in the fields manually below.',
  lost: 'Lost connection while extracting. Fill in the fields manually below.',
  skipped: 'Skipped AI wait — fill in the fields below.',
  network: 'Network error — could not reach the server.',
} as const;
