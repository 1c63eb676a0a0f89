import type { BooksStatus } from '../booksStatus';
import type { BooksArea } from './booksNav';

export type BooksTone = 'danger' | 'warning' | 'success' | 'plain';

/** "1 action", "2 actions": for the texts that give their singular. */
export function countNoun(n: number, singular: string, plural = `${singular}s`): string {
  return `${n} ${n === 1 ? singular : plural}`;
}

const num = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export interface UnpostedCounts {
  sales: number;
  purchases: number;
  expenses: number;
  total: number;
}

export function unpostedCounts(status: BooksStatus | null | undefined): UnpostedCounts {
  const u = status?.unpostedBooks;
  const sales = num(u?.unpostedSales);
  const purchases = num(u?.unpostedPurchases);
  const expenses = num(u?.unpostedExpenses);
  return { sales, purchases, expenses, total: sales + purchases + expenses };
}

/** "Unposted to ledger: 4 sale(s), 1 expense(s)." or nothing when all is posted. */
export function unpostedNotice(status: BooksStatus | null | undefined): string | null {
  const c = unpostedCounts(status);
  const parts = [
    c.sales > 0 ? `${c.sales} sale(s)` : '',
    c.purchases > 0 ? `${c.purchases} purchase(s)` : '',
    c.expenses > 0 ? `${c.expenses} expense(s)` : '',
  ].filter(Boolean);
  return parts.length ? `Unposted to ledger: ${parts.join(', ')}.` : null;
}

export interface ActionTarget {
  area: BooksArea;
  section?: string;
  /** The shop's invoice settings instead of a books section. */
  invoiceSettings?: boolean;
}

export interface ActionItem {
  id: string;
  title: string;
  detail?: string;
  target: ActionTarget;
  tone: BooksTone;
}

export interface ActionQueueInput {
  status: BooksStatus | null | undefined;
  blockers: number;
  /** Return preparations, when the compliance guard is on and they were read. */
  preparations?: readonly { artifactType?: string; status?: string }[] | null;
}

const FROZEN = new Set(['FROZEN', 'FILED_RECORD']);

/** The overview's prioritised work for the month, the unposted item always first. */
export function buildActionQueue({ status, blockers, preparations }: ActionQueueInput): ActionItem[] {
  const items: ActionItem[] = [];
  const unposted = unpostedCounts(status).total;
  if (unposted > 0)
    items.push({
      id: 'unposted',
      title: `${unposted} unposted tax source(s)`,
      detail: 'Post tax invoices individually.',
      target: { area: 'accounts', section: 'posting-queue' },
      tone: 'warning',
    });
  if (blockers > 0)
    items.push({
      id: 'blockers',
      title: `${blockers} compliance blocker(s)`,
      detail: 'Resolve before filing or exporting returns for this period.',
      target: { area: 'gst', section: 'return-prep' },
      tone: 'danger',
    });
  const audit = num(status?.complianceTrust?.auditOpen);
  if (audit > 0)
    items.push({
      id: 'audit',
      title: `${audit} open audit finding(s)`,
      detail: 'Review internal control scans.',
      target: { area: 'accounts', section: 'audit' },
      tone: 'warning',
    });
  const approvals = num(status?.postingQueue?.pendingApprovals);
  if (approvals > 0)
    items.push({
      id: 'approvals',
      title: `${approvals} journal(s) awaiting approval`,
      target: { area: 'accounts', section: 'approvals' },
      tone: 'warning',
    });
  const failed = num(status?.postingQueue?.failedServerOutbox);
  if (failed > 0)
    items.push({
      id: 'failed',
      title: `${failed} failed posting item(s)`,
      detail: 'Recover from the posting queue before period close.',
      target: { area: 'accounts', section: 'posting-queue' },
      tone: 'danger',
    });
  if (status?.accountingFlags?.complianceGuardEnabled && preparations) {
    const unfrozen = ['GSTR1', 'GSTR3B'].filter(
      (type) => !preparations.some((p) => p.artifactType === type && FROZEN.has(p.status ?? '')),
    );
    if (unfrozen.length)
      items.push({
        id: 'freeze',
        title: `Freeze GSTR prep (${unfrozen.join(', ')})`,
        detail: 'Compliance guard requires frozen return prep before export.',
        target: { area: 'gst', section: 'return-prep' },
        tone: 'warning',
      });
  }
  const stage = status?.certification?.rolloutStage || 'SHADOW';
  if (stage !== 'PRODUCTION')
    items.push({
      id: 'rollout',
      title: `Books rollout: ${stage}`,
      detail: 'Run certification before production posting.',
      target: { area: 'setup', section: 'certification' },
      tone: status?.certification?.status === 'FAIL' ? 'danger' : 'plain',
    });
  if (status && !status.gstinConfigured)
    items.push({
      id: 'gstin',
      title: 'GSTIN missing',
      detail: 'Configure tax invoice settings before GSTR export.',
      target: { area: 'setup', invoiceSettings: true },
      tone: 'warning',
    });
  return items;
}

export function actionBadgeText(count: number): string {
  return count === 0 ? 'Ready for review' : `${countNoun(count, 'action')} needed`;
}

export function fixQueueHeading(count: number): string {
  return count === 0 ? 'Nothing needs your attention right now.' : `${countNoun(count, 'thing')} need a quick fix`;
}

/** Dismissing or rejecting needs a reason of three characters or more. */
export function reasonLongEnough(text: string): boolean {
  return text.trim().length >= 3;
}

export interface ImportAnswer {
  salesPosted?: number;
  purchasesPosted?: number;
  expensesPosted?: number;
  errors?: readonly unknown[];
}

export interface ImportOutcome {
  success?: string;
  failure?: string;
}

function firstError(errors: readonly unknown[] | undefined): string | null {
  const first = errors?.find((e) => e !== null && e !== undefined && String(e).trim() !== '');
  if (first === undefined) return null;
  if (typeof first === 'object' && first && 'message' in first) return String((first as { message: unknown }).message);
  return String(first);
}

/**
 * What an import of shop bills tells the user. Never a failure shown as success: errors with
 * nothing imported are a failure, a partial import shows its count and the first error.
 */
export function importOutcome(answer: ImportAnswer, view: 'posting-queue' | 'trial-balance'): ImportOutcome {
  const n = num(answer.salesPosted) + num(answer.purchasesPosted) + num(answer.expensesPosted);
  const error = firstError(answer.errors);
  const failureText = view === 'posting-queue' ? 'Import failed' : 'Could not import shop bills to books';
  const failure = error ? `${failureText}: ${error}` : undefined;
  if (n === 0 && failure) return { failure };
  if (view === 'posting-queue') {
    return {
      success:
        n > 0
          ? `Imported ${n} shop bill(s) to the ledger — original records kept.`
          : 'All shop bills are already in the ledger.',
      failure,
    };
  }
  return {
    success:
      n > 0
        ? `Added ${countNoun(n, 'bill')} to your money book (existing shop data kept).`
        : 'All shop bills are already in your money book.',
    failure,
  };
}

export interface NetProfitLine {
  text: string;
  tone: 'success' | 'danger' | 'plain';
  breakEven: boolean;
}

export function netProfitLine(paise: bigint, format: (p: bigint) => string): NetProfitLine {
  if (paise > 0n) return { text: `Net profit: ${format(paise)}`, tone: 'success', breakEven: false };
  if (paise < 0n) return { text: `Net loss: ${format(-paise)}`, tone: 'danger', breakEven: false };
  return { text: 'Net profit: ₹0', tone: 'plain', breakEven: true };
}

/** A period hard-locked takes no more locks of either kind. */
export function periodLockable(status: string | null | undefined): boolean {
  return status !== 'HARD_LOCKED';
}
