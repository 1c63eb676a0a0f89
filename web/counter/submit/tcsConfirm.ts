import { formatINR } from '@/foundation/format';
import { isRecord, presentText } from '@/counter/storedFields';

/** What the cloud answers when a bill makes the customer's year pass the collection threshold. */
export interface TcsPreview {
  sectionCode: string;
  description: string;
  partyName: string;
  basePaise: number;
  amountPaise: number;
  rateBps: number;
}

function wholeNumber(value: unknown): number | null {
  const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof number === 'number' && Number.isFinite(number) ? number : null;
}

/** The preview of an answer that asks about tax collected at source, or null. */
export function tcsPreviewOf(answer: unknown): TcsPreview | null {
  if (!isRecord(answer) || answer.requiresTcsConfirm !== true || !isRecord(answer.preview)) return null;
  const p = answer.preview;
  const basePaise = wholeNumber(p.basePaise);
  const amountPaise = wholeNumber(p.amountPaise);
  const rateBps = wholeNumber(p.rateBps);
  if (basePaise === null || amountPaise === null || rateBps === null) return null;
  return {
    sectionCode: presentText(p.sectionCode) ?? '',
    description: presentText(p.description) ?? '',
    partyName: presentText(p.partyName) ?? '',
    basePaise,
    amountPaise,
    rateBps,
  };
}

/** The question put to the cashier; the bill's total does not change either way. */
export function tcsConfirmText(preview: TcsPreview): string {
  const rate = preview.rateBps / 100;
  return [
    `TCS u/s ${preview.sectionCode} (${preview.description}) for ${preview.partyName}:`,
    '',
    `Taxable: ${formatINR(Math.round(preview.basePaise))} · TCS ${rate}%: ${formatINR(Math.round(preview.amountPaise))}`,
    '',
    'Books accrual only — invoice total is unchanged. Record TCS in books?',
  ].join('\n');
}
