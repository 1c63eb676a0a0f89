import type { OutboxKind } from '../outbox/outboxKinds';
import type { OutboxRow } from '../outbox/outboxRow';
import { textOf } from '../api/localRequest';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { writeContext } from './writeContext';

const UDHAAR_PAYMENT_KIND: OutboxKind = 'udhaar.payment';

/**
 * Queues a customer's credit payment as "udhaar.payment" (keeping the request's client
 * identifier when it has one). Nothing changes locally: the customer's credit figures are the
 * cloud's, and come back with the next pull. Answers the client identifier.
 */
export function recordUdhaarPaymentOffline(orgId: string, request: Record<string, unknown>): Promise<string> {
  return serialWrite(orgId, async () => {
    const context = writeContext();
    const clientId = textOf(request.clientId) ?? context.newId();
    const written = await commitOfflineWrite(context, orgId, { kind: UDHAAR_PAYMENT_KIND, clientId, build: () => ({ payload: request }) });
    if (written) await afterOfflineWrite(context, orgId);
    return clientId;
  });
}

/** A credit payment recorded on this device that the cloud has not applied yet. */
export interface WaitingUdhaarPayment {
  clientId: string;
  amountRupees: number;
  createdAt: string;
}

// Rows still on their way; a given-up or dismissed row will not reach the ledger.
const ON_THE_WAY: ReadonlySet<OutboxRow['status']> = new Set(['PENDING', 'SYNCING', 'ERROR']);

/** This device's payments to one credit account still waiting for the cloud, oldest first. */
export async function waitingUdhaarPayments(orgId: string, creditId: string): Promise<WaitingUdhaarPayment[]> {
  const rows = await writeContext().db.getAll<OutboxRow>('outbox', orgId);
  return rows
    .filter((row) => row.kind === UDHAAR_PAYMENT_KIND && ON_THE_WAY.has(row.status) && textOf(row.payload?.creditId) === creditId)
    .map((row) => ({ clientId: row.id, amountRupees: Number(row.payload.amountRupees), createdAt: row.createdAt }))
    .filter((payment) => Number.isFinite(payment.amountRupees) && payment.amountRupees > 0)
    .sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
}
