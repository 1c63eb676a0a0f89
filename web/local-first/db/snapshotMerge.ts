import { mergeStoredBillCounters } from '../bills/billCounters';
import { FINAL_OUTBOX_STATUSES, type OutboxStatus } from '../outbox/outboxRow';
import type { MergeChoice, StoredRecord } from './localDbAdapter';
import { writeTimeOf } from './recordEngine';
import type { SyncMeta } from './syncMeta';

/**
 * How a stored snapshot meets the device's own records at import. The snapshot fills what
 * the device lacks and replaces what the device last wrote before the snapshot was taken;
 * a record the device changed since then (at or after "exportedAt") keeps its newer version.
 * Nothing is deleted.
 */
const deviceIsNewer = (existing: StoredRecord, exportedAtMs: number): boolean => writeTimeOf(existing) >= exportedAtMs;

export function chooseNewerRecord(exportedAtMs: number): MergeChoice {
  return (existing, incoming) => (existing && deviceIsNewer(existing, exportedAtMs) ? null : incoming);
}

/** Outbox rows besides: a row the cloud confirmed (DONE) or the user gave up (DISMISSED) stays so. */
export function chooseOutboxRow(exportedAtMs: number): MergeChoice {
  const newer = chooseNewerRecord(exportedAtMs);
  return (existing, incoming) => {
    if (existing && FINAL_OUTBOX_STATUSES.includes(existing.status as OutboxStatus) && existing.status !== incoming.status) {
      return null;
    }
    return newer(existing, incoming);
  };
}

/**
 * The meta record besides: whichever copy wins, the bill counters never go down within a
 * fiscal year, so no number is issued twice after a restore, and the outbox sequence never
 * goes down either.
 */
export function chooseMetaRecord(exportedAtMs: number, currentLabel: string): MergeChoice {
  return (existing, incoming) => {
    if (!existing) return incoming;
    const base = deviceIsNewer(existing, exportedAtMs) ? existing : incoming;
    const counters = mergeStoredBillCounters(
      existing as unknown as Partial<SyncMeta>,
      incoming as unknown as Partial<SyncMeta>,
      currentLabel,
    );
    // Nor does the device's order of its changes: a row queued after the restore comes after every restored one.
    const seqOf = (record: StoredRecord): number => (typeof record.outboxSeq === 'number' && Number.isFinite(record.outboxSeq) ? record.outboxSeq : 0);
    const outboxSeq = Math.max(seqOf(existing), seqOf(incoming));
    return outboxSeq > 0 ? { ...base, ...counters, outboxSeq } : { ...base, ...counters };
  };
}
