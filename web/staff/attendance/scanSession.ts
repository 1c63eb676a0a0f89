/**
 * One scanner's conversation with the cloud (or the device's own answer offline): a first scan
 * checks in, a scan of an open day asks to confirm, the confirmation checks out. One request at
 * a time; a confirmation keeps one event identifier for all its retries.
 */
import type { AttendancePunchResult } from './todayAttendance';

export interface ScanRequest {
  barcode: string;
  confirmCheckout: boolean;
  eventId: string;
}

export type ScanOutcome =
  | { kind: 'ignored' }
  | { kind: 'checkedIn'; result: AttendancePunchResult }
  | { kind: 'needsConfirm'; result: AttendancePunchResult }
  | { kind: 'checkedOut'; result: AttendancePunchResult }
  | { kind: 'failed'; error: unknown };

export interface ScanSessionDeps {
  send(request: ScanRequest): Promise<AttendancePunchResult>;
  newId(): string;
  /** Refuses before sending (the self-scan rule); throws the refusal. */
  precheck?(barcode: string): void;
}

export function createScanSession(deps: ScanSessionDeps) {
  let busy = false;
  let pending: { barcode: string; eventId: string } | null = null;

  async function run(request: ScanRequest): Promise<ScanOutcome> {
    busy = true;
    try {
      const result = await deps.send(request);
      if (result.action === 'NEEDS_CHECKOUT_CONFIRM') {
        pending = { barcode: request.barcode, eventId: deps.newId() };
        return { kind: 'needsConfirm', result };
      }
      pending = null;
      return { kind: result.action === 'CHECKED_OUT' ? 'checkedOut' : 'checkedIn', result };
    } catch (error) {
      return { kind: 'failed', error };
    } finally {
      busy = false;
    }
  }

  return {
    get busy() {
      return busy;
    },
    get pending() {
      return pending;
    },
    /** A scanned or typed code; empty ones and codes while a request runs or a confirmation waits are ignored. */
    scan(raw: string): Promise<ScanOutcome> {
      const barcode = raw.trim();
      if (barcode === '' || busy || pending) return Promise.resolve({ kind: 'ignored' });
      try {
        deps.precheck?.(barcode);
      } catch (error) {
        return Promise.resolve({ kind: 'failed', error });
      }
      return run({ barcode, confirmCheckout: false, eventId: deps.newId() });
    },
    /** "Check Out": the same code with the confirmation's own identifier, kept for retries. */
    confirm(): Promise<ScanOutcome> {
      if (!pending || busy) return Promise.resolve({ kind: 'ignored' });
      const { barcode, eventId } = pending;
      return run({ barcode, confirmCheckout: true, eventId }).then((outcome) => {
        if (outcome.kind === 'failed') pending = { barcode, eventId };
        return outcome;
      });
    },
    /** "Cancel": back to scanning; the member stays checked in. */
    cancel(): void {
      pending = null;
    },
  };
}

export type ScanSession = ReturnType<typeof createScanSession>;
