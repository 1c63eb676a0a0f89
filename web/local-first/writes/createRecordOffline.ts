import type { LocalDataStore } from '../db/localStores';
import { isRecord, textOf } from '../api/localRequest';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { writeContext } from './writeContext';

/**
 * Stores a new record of the request (purchase, expense, customer) as not yet synchronised and
 * queues it. Its identifier is the request's client identifier when it has one, else a new
 * one; a second call with the same identifier stores and queues nothing. Answers the
 * identifier.
 */
export function createRecordOffline(store: LocalDataStore, kind: string, orgId: string, request: Record<string, unknown>): Promise<string> {
  return serialWrite(orgId, async () => {
    const context = writeContext();
    const id = textOf(request.clientId) ?? context.newId();
    const written = await commitOfflineWrite(context, orgId, {
      kind,
      clientId: id,
      reads: [{ store, id }],
      build: ([stored]) => {
        if (isRecord(stored)) return null;
        const data = { ...request, id, createdAt: new Date(context.now()).toISOString(), _pendingSync: true };
        return { payload: { ...request, clientId: id }, rows: [{ store, row: { id, orgId, data } }] };
      },
    });
    if (written) await afterOfflineWrite(context, orgId);
    return id;
  });
}
