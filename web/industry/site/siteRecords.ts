/**
 * The records of the contractor's site books (bill of quantities, measurement book, material
 * issue log) and of the architect's design stages, as the cloud hands them out, with the words
 * and figures the pages show for them.
 */
import { formatINR } from '@/foundation/format';
import { multiplyAmount, MoneyDecimal, toWholePaise, type PaiseInput } from '@/foundation/money';

export interface SiteAuthor {
  id?: string;
  name: string | null;
}

export interface BoqLine {
  id: string;
  description: string;
  quantity: number;
  unit: string;
  /** Whole paise: a digit text or a number. */
  ratePaise: string | number;
}

export interface Measurement {
  id: string;
  description: string;
  quantity: number;
  unit: string;
  /** "YYYY-MM-DD". */
  date: string;
  createdBy: SiteAuthor | null;
}

export interface MaterialIssue {
  id: string;
  itemName: string;
  quantity: number;
  unit: string;
  issuedTo: string | null;
  date: string;
  createdBy: SiteAuthor | null;
}

export type DesignStageStatus = 'PENDING' | 'IN_PROGRESS' | 'SUBMITTED' | 'APPROVED';

export const DESIGN_STAGE_STATUSES: readonly DesignStageStatus[] = ['PENDING', 'IN_PROGRESS', 'SUBMITTED', 'APPROVED'];

export interface StageRevision {
  id: string;
  revisionNo: number;
  title: string;
  createdBy: SiteAuthor | null;
}

export interface DesignStage {
  id: string;
  name: string;
  feePaise: string | number | null;
  status: DesignStageStatus | string;
  revisions: StageRevision[];
}

export const DEFAULT_BOQ_UNIT = 'sqm';
export const DEFAULT_MATERIAL_UNIT = 'bags';

/**
 * The amount of a BOQ line in whole paise: quantity × rate, rounded half up once. The product is
 * taken on exact decimals, so 0.1 × 30000 is 3000 and never 3000.0000000000005.
 */
export function boqLineAmountPaise(quantity: number, ratePaise: PaiseInput): number {
  const rate = toWholePaise(ratePaise);
  if (!Number.isFinite(quantity)) return 0;
  const exact = multiplyAmount(quantity, rate.toString());
  return exact.toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL).toNumber();
}

/** A quantity as typed: 12.5 stays "12.5", 10 reads "10". */
export function quantityText(quantity: number): string {
  return Number.isFinite(quantity) ? String(quantity) : '0';
}

/** "12.5 sqm × ₹180 = ₹2,250": the figures of one BOQ line after its description. */
export function boqLineFigures(line: Pick<BoqLine, 'quantity' | 'unit' | 'ratePaise'>): string {
  const amount = boqLineAmountPaise(line.quantity, line.ratePaise);
  return `${quantityText(line.quantity)} ${line.unit} × ${formatINR(line.ratePaise)} = ${formatINR(amount)}`;
}

/** "Cement 10 bags → Site A"; without a recipient just the item and its quantity. */
export function materialIssueText(issue: Pick<MaterialIssue, 'itemName' | 'quantity' | 'unit' | 'issuedTo'>): string {
  const base = `${issue.itemName} ${quantityText(issue.quantity)} ${issue.unit}`;
  const to = issue.issuedTo?.trim() ?? '';
  return to === '' ? base : `${base} → ${to}`;
}

/** A stage status with its first underscore as a blank: "IN_PROGRESS" reads "IN PROGRESS". */
export function stageStatusLabel(status: string): string {
  return status.replace('_', ' ');
}

/** "Fee ₹25,000", or null for a stage without a fee. */
export function stageFeeText(feePaise: DesignStage['feePaise']): string | null {
  if (feePaise === null || feePaise === undefined || feePaise === '') return null;
  return `Fee ${formatINR(feePaise)}`;
}

/** "R1: Sketch v1 · Asha"; without a known author the dot and name are left off. */
export function revisionText(revision: Pick<StageRevision, 'revisionNo' | 'title' | 'createdBy'>): string {
  const who = revision.createdBy?.name?.trim() ?? '';
  const base = `R${revision.revisionNo}: ${revision.title}`;
  return who === '' ? base : `${base} · ${who}`;
}

/** A "YYYY-MM-DD" day in the device's own date format; any other text as it is. */
export function siteDateText(date: string, locale?: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!match) return date;
  return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12).toLocaleDateString(locale);
}

/** A number the user typed: digits with one optional decimal point, zero or more. */
export function readNonNegativeNumber(text: string): number | null {
  const trimmed = text.trim();
  if (!/^(\d+(\.\d*)?|\.\d+)$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

export const SITE_TEXTS = {
  selectProject: 'Select a project',
  selectProjectToContinue: 'Select a project to continue.',
  descriptionRequired: 'Description is required',
  itemRequired: 'Item name is required',
  stageNameRequired: 'Stage name is required',
  revisionTitleRequired: 'Revision title is required',
  quantityInvalid: 'Please enter a valid quantity',
  rateInvalid: 'Please enter a valid rate',
  feeInvalid: 'Please enter a valid fee',
  addBoqFailed: 'Failed to add BOQ item',
  addMeasurementFailed: 'Failed to add measurement',
  addMaterialFailed: 'Failed to record material issue',
  addStageFailed: 'Failed to add stage',
  updateStageFailed: 'Failed to update stage',
  addRevisionFailed: 'Failed to add revision',
} as const;

export interface BoqDraft {
  description: string;
  quantity: string;
  unit: string;
  rate: string;
}

/** The first problem of a BOQ line's form, or null when it can be sent. */
export function boqDraftProblem(projectId: string, draft: BoqDraft): string | null {
  if (projectId === '') return SITE_TEXTS.selectProject;
  if (draft.description.trim() === '') return SITE_TEXTS.descriptionRequired;
  if (readNonNegativeNumber(draft.quantity) === null) return SITE_TEXTS.quantityInvalid;
  if (readNonNegativeNumber(draft.rate) === null) return SITE_TEXTS.rateInvalid;
  return null;
}

/** The body of a new BOQ line; the rate goes as the decimal text typed, so the cloud reads it exactly. */
export function boqLineBody(projectId: string, draft: BoqDraft) {
  return {
    projectId,
    description: draft.description.trim(),
    unit: draft.unit.trim(),
    quantity: readNonNegativeNumber(draft.quantity) ?? 0,
    rateRupees: draft.rate.trim(),
  };
}

/** The fee of a new stage: null when left blank, else the number typed; undefined when unreadable. */
export function stageFeeRupees(text: string): number | null | undefined {
  if (text.trim() === '') return null;
  return readNonNegativeNumber(text) ?? undefined;
}
