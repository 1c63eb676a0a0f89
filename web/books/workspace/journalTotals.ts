import { paiseToRupeeText, rupeesToPaise } from '@/foundation/money';

export interface JournalLineInput {
  code: string;
  debitRupees: string | number | null | undefined;
  creditRupees: string | number | null | undefined;
}

export interface JournalTotals {
  debitPaise: bigint;
  creditPaise: bigint;
  /** Debits above zero and equal to the credits, to the paisa. */
  balanced: boolean;
  /** "Dr 0.30 / Cr 0.30", or with " — not balanced" once an amount is entered. */
  text: string;
}

function paiseOf(value: JournalLineInput['debitRupees']): bigint {
  if (value === null || value === undefined || value === '') return 0n;
  return rupeesToPaise(value);
}

export function journalTotals(lines: readonly JournalLineInput[]): JournalTotals {
  let debitPaise = 0n;
  let creditPaise = 0n;
  for (const line of lines) {
    debitPaise += paiseOf(line.debitRupees);
    creditPaise += paiseOf(line.creditRupees);
  }
  const balanced = debitPaise > 0n && debitPaise === creditPaise;
  const suffix = !balanced && (debitPaise > 0n || creditPaise > 0n) ? ' — not balanced' : '';
  return {
    debitPaise,
    creditPaise,
    balanced,
    text: `Dr ${paiseToRupeeText(debitPaise)} / Cr ${paiseToRupeeText(creditPaise)}${suffix}`,
  };
}

/** The lines a journal form sends: a line with a blank code and no amounts is dropped. */
export function journalLinesToSend(lines: readonly JournalLineInput[]): JournalLineInput[] {
  return lines
    .filter((l) => l.code.trim() || paiseOf(l.debitRupees) !== 0n || paiseOf(l.creditRupees) !== 0n)
    .map((l) => ({
      code: l.code.trim().toUpperCase(),
      debitRupees: paiseToRupeeText(paiseOf(l.debitRupees)),
      creditRupees: paiseToRupeeText(paiseOf(l.creditRupees)),
    }));
}

/**
 * Whether the form may post: balanced, a narration, and every kept line with a code and only
 * one side, none negative.
 */
export function journalReadyToPost(narration: string, lines: readonly JournalLineInput[]): boolean {
  const kept = journalLinesToSend(lines);
  if (!narration.trim() || kept.length < 2) return false;
  for (const line of kept) {
    const debit = paiseOf(line.debitRupees);
    const credit = paiseOf(line.creditRupees);
    if (!line.code || debit < 0n || credit < 0n || (debit > 0n && credit > 0n)) return false;
  }
  return journalTotals(kept).balanced;
}
