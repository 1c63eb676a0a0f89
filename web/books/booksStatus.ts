import { z } from 'zod';

const count = z.number().optional();

/**
 * The cloud's one-record summary of an organisation's books. Every member is optional: an older
 * cloud, the offline default and a cached copy all read the same way, missing counts as 0.
 */
export const booksStatusSchema = z
  .object({
    currentPeriod: z.string().optional(),
    gstin: z.string().nullish(),
    gstinConfigured: z.boolean().optional(),
    unpostedBooks: z
      .object({ unpostedSales: count, unpostedPurchases: count, unpostedExpenses: count })
      .passthrough()
      .optional(),
    postingQueue: z
      .object({ pendingServerOutbox: count, failedServerOutbox: count, pendingApprovals: count, unpostedTotal: count })
      .passthrough()
      .optional(),
    booksHealth: z.object({ unpostedTotal: count }).passthrough().optional(),
    complianceTrust: z
      .object({ compliance: z.record(z.unknown()).optional(), auditOpen: count })
      .passthrough()
      .optional(),
    certification: z.object({ status: z.string().optional(), rolloutStage: z.string().optional() }).passthrough().optional(),
    accountingFlags: z
      .object({ complianceGuardEnabled: z.boolean().optional(), newPostingCoordinator: z.boolean().optional() })
      .passthrough()
      .optional(),
    gstAutopilot: z
      .object({
        lastRunAt: z.string().nullish(),
        lastOutcome: z.string().nullish(),
        gstr1Status: z.string().nullish(),
        gstr3bStatus: z.string().nullish(),
        periodKey: z.string().nullish(),
        actions: z.array(z.string()).optional(),
      })
      .passthrough()
      .optional(),
    booksBackfill: z
      .object({ salesPosted: count, purchasesPosted: count, expensesPosted: count })
      .passthrough()
      .optional(),
    fixQueueCount: count,
  })
  .passthrough();

export type BooksStatus = z.infer<typeof booksStatusSchema>;

/** What the books show before the cloud ever answered: no period, no GSTIN, nothing counted. */
export const OFFLINE_DEFAULT_BOOKS_STATUS: BooksStatus = Object.freeze({ currentPeriod: '', gstinConfigured: false });

/** A status as received, or null when it is not one. */
export function readBooksStatus(value: unknown): BooksStatus | null {
  const parsed = booksStatusSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

const figure = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/**
 * The status with the device's own not yet synchronised sales counted as unposted work. Always
 * a copy: the cached status stays the cloud's, so a sale is never counted twice.
 */
export function adjustBooksStatus(status: BooksStatus, pendingSales: number): BooksStatus {
  if (!(pendingSales > 0)) return status;
  const adjusted: BooksStatus = {
    ...status,
    unpostedBooks: { ...status.unpostedBooks, unpostedSales: figure(status.unpostedBooks?.unpostedSales) + pendingSales },
    postingQueue: { ...status.postingQueue, unpostedTotal: figure(status.postingQueue?.unpostedTotal) + pendingSales },
  };
  if (status.booksHealth) {
    adjusted.booksHealth = { ...status.booksHealth, unpostedTotal: figure(status.booksHealth.unpostedTotal) + pendingSales };
  }
  return adjusted;
}

/** The GSTIN set-up prompt: only once the status is settled (never while it is being fetched). */
export function isGstinSetupMissing(status: BooksStatus | null | undefined, fetching = false): boolean {
  return !fetching && status?.gstinConfigured === false;
}
