import { idOf, isRecord, liveRows, textOf, type LocalRecord } from '../api/localRequest';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { writeContext } from './writeContext';

/**
 * Edits a customer the device holds: the stored record merged with the changed fields
 * (identifier kept), stored as not yet synchronised, and queued as "customer.upsert".
 *
 * Every edit is its own outbox row with its own client identifier (the request's when it
 * sent one), the customer's identifier travelling in the payload as `customerId`. Sharing
 * the customer's identifier between rows would let the cloud's answer to an earlier push of
 * that customer settle this edit, which it never saw, and the cloud would treat a repeated
 * key as a change it already applied. Answers the edited customer, or null when the device
 * has no such customer.
 */
export function updateCustomerOffline(orgId: string, customerId: string, body: Record<string, unknown>): Promise<LocalRecord | null> {
  return serialWrite(orgId, async () => {
    const id = customerId.trim();
    if (id === '') return null;
    const context = writeContext();
    const customers = liveRows('customers', await context.db.getAll('customers', orgId));
    const stored = customers.find((row) => idOf(row.id) === id);
    if (!stored) return null;
    const editId = textOf(body.clientId) ?? context.newId();
    const changes: LocalRecord = { ...body };
    delete changes.clientId;
    let edited: LocalRecord | null = null;
    const written = await commitOfflineWrite(context, orgId, {
      kind: 'customer.upsert',
      clientId: editId,
      reads: [{ store: 'customers', id }],
      build: ([current]) => {
        const customer: LocalRecord = {
          ...(isRecord(current) ? current : stored),
          ...changes,
          id,
          updatedAt: new Date(context.now()).toISOString(),
          _pendingSync: true,
        };
        edited = customer;
        return {
          payload: {
            customerId: id,
            name: textOf(customer.name) ?? '',
            phone: customer.phone ?? null,
            gstin: customer.gstin ?? null,
          },
          rows: [{ store: 'customers', row: { id, orgId, data: customer } }],
        };
      },
    });
    if (written) await afterOfflineWrite(context, orgId);
    if (edited) return edited;
    // The same edit was made before: answer the customer as it stands.
    const current = await context.db.getById('customers', id);
    return isRecord(current) ? current : stored;
  });
}
