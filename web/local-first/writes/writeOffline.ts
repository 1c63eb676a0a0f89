import type { LocalDataStore } from '../db/localStores';
import { textOf } from '../api/localRequest';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { writeContext } from './writeContext';

export interface OfflineRecord {
  store: LocalDataStore;
  id: string;
  data: Record<string, unknown>;
}

/**
 * Queues one change of the given kind, with the local record it stands for (when given)
 * stored in the same write, and starts a synchronisation when a network may be there.
 * The client identifier is the payload's own `clientId` when it has one, else a new one; a
 * second call with an identifier already queued stores and queues nothing. Answers the
 * client identifier.
 */
export async function writeOffline(
  orgId: string,
  kind: string,
  payload: Record<string, unknown>,
  localRecord?: OfflineRecord,
): Promise<string> {
  const context = writeContext();
  const clientId = textOf(payload.clientId) ?? context.newId();
  const written = await commitOfflineWrite(context, orgId, {
    kind,
    clientId,
    build: () => ({
      payload,
      rows: localRecord ? [{ store: localRecord.store, row: { id: localRecord.id, orgId, data: localRecord.data } }] : [],
    }),
  });
  if (written) await afterOfflineWrite(context, orgId);
  return clientId;
}
