/**
 * The expected completion date of a work order: the document's own date when it gives one, else
 * the work order date plus the time of completion in days. Calendar dates only: every step is in
 * UTC days, so the answer is the same in every time zone.
 */

const DAY_MS = 86_400_000;

export interface CompletionDateInput {
  workOrderDate?: string | null;
  timeOfCompletion?: string | null;
  documentDate?: string | null;
}

function parseCalendarDate(text: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text.trim());
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const ms = Date.UTC(y, mo - 1, d);
  const back = new Date(ms);
  if (back.getUTCFullYear() !== y || back.getUTCMonth() !== mo - 1 || back.getUTCDate() !== d) return null;
  return ms;
}

function formatCalendarDate(ms: number): string {
  const d = new Date(ms);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
}

function daysPer(unit: string): number {
  if (unit.startsWith('d')) return 1;
  if (unit.startsWith('w')) return 7;
  if (unit.startsWith('m')) return 30;
  return 365;
}

const WHOLE = /^(\d+(?:\.\d+)?)\s*(days?|weeks?|months?|years?|yrs?|mths?)$/;
const INSIDE = /(\d+(?:\.\d+)?)\s*(days?|weeks?|months?|years?)\b/;

/** The days a time of completion stands for; 30 when it names none. */
export function completionDays(timeOfCompletion: string | null | undefined): number {
  const text = (timeOfCompletion ?? '').trim().toLowerCase().replace(/\s+/g, ' ');
  const m = WHOLE.exec(text) ?? INSIDE.exec(text);
  if (!m) return 30;
  return Math.round(Number(m[1]) * daysPer(m[2] as string));
}

/** "YYYY-MM-DD", or "" without a work order date. */
export function computeExpectedCompletionDate(input: CompletionDateInput): string {
  const workOrderDate = input.workOrderDate?.trim() ?? '';
  if (workOrderDate === '') return '';
  const documentDate = input.documentDate?.trim() ?? '';
  const start = parseCalendarDate(workOrderDate);
  const time = input.timeOfCompletion?.trim() ?? '';
  if (start === null || (documentDate !== '' && time === '')) return documentDate;
  if (documentDate !== '') return documentDate;
  return formatCalendarDate(start + completionDays(time) * DAY_MS);
}
