/**
 * The messages of the synchronisation endpoints, checked at the boundary: an answer the app
 * cannot read fails the run with one clear sentence instead of writing half a page into the
 * shop's stores.
 */
import { z } from 'zod';

export const pushItemSchema = z.object({
  id: z.string().min(1),
  kind: z.string().min(1),
  payload: z.record(z.unknown()),
});
export type PushItem = z.infer<typeof pushItemSchema>;

export const pushRequestSchema = z.object({
  deviceId: z.string().nullable(),
  items: z.array(pushItemSchema),
});
export type PushRequest = z.infer<typeof pushRequestSchema>;

const optionalText = z.string().nullish();

export const pushResultSchema = z.object({
  id: z.string(),
  status: z.string(),
  code: optionalText,
  error: optionalText,
  billNumber: optionalText,
});
export type PushResult = z.infer<typeof pushResultSchema>;

const idList = z.array(z.union([z.string(), z.number()]).transform(String));

/** Identifiers a push changed on the server; the engine refreshes the stock rows among them. */
export const affectedIdsSchema = z
  .object({ inventoryIds: idList.optional() })
  .passthrough();
export type AffectedIds = z.infer<typeof affectedIdsSchema>;

export const pushAnswerSchema = z.object({
  results: z.array(pushResultSchema).default([]),
  affected: affectedIdsSchema.nullish(),
});
export type PushAnswer = z.infer<typeof pushAnswerSchema>;

export const PUSH_APPLIED_STATUSES: readonly string[] = ['applied', 'duplicate'];

export const changeManifestSchema = z
  .object({
    hasChanges: z.boolean().default(false),
    inventoryIds: idList.optional(),
  })
  .passthrough();
export type ChangeManifest = z.infer<typeof changeManifestSchema>;

/** A business record as the cloud sends it: anything with an identifier. */
const pulledRecord = z.record(z.unknown()).refine(
  (record) => typeof record.id === 'string' || typeof record.id === 'number',
  { message: 'a record without an id' },
);
export type PulledRecord = Record<string, unknown> & { id: string | number };

const recordList = z.array(pulledRecord).default([]);

export const storageFiguresSchema = z
  .object({
    usedBytes: z.number().optional(),
    quotaBytes: z.number().optional(),
  })
  .passthrough();

export const pullPageSchema = z
  .object({
    cursor: z.string().nullish(),
    windowDays: z.number().int().positive().optional(),
    storage: storageFiguresSchema.nullish(),
    billSeq: z.number().nullish(),
    storeCode: z.string().nullish(),
    invoiceSettings: z.record(z.unknown()).nullish(),
    sales: recordList,
    returns: recordList,
    inventory: recordList,
    customers: recordList,
    credits: recordList,
    creditEntries: recordList,
    purchases: recordList,
    expenses: recordList,
    staff: recordList,
    attendance: recordList,
    /** The categories the shop added itself, which no stock row may use yet. */
    categories: z.array(z.object({ key: z.string(), label: z.string() }).passthrough()).nullish(),
    inventoryNextCursor: z.string().nullish(),
    inventoryHasMore: z.boolean().optional(),
  })
  .passthrough();
export type PullPage = z.infer<typeof pullPageSchema>;

export const UNREADABLE_SYNC_ANSWER_TEXT = 'The cloud sent a sync answer this app could not read. Sync will retry.';

/** Reads an answer with its schema; a malformed one is one plain failure. */
export function readWire<T>(schema: z.ZodType<T, z.ZodTypeDef, unknown>, value: unknown): T {
  const parsed = schema.safeParse(value);
  if (!parsed.success) throw new Error(UNREADABLE_SYNC_ANSWER_TEXT);
  return parsed.data;
}
