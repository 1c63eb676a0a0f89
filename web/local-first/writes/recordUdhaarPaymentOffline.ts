import { textOf } from '../api/localRequest';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { writeContext } from './writeContext';

/**
 * Queues a customer's credit payment as "udhaar.payment" (keeping the request's client
 * identifier when it has one). Nothing changes locally: the customer's credit figures are the
 * cloud's, and come back with the next pull. Answers the client identifier.
 */
export function recordUdhaarPaymentOffline(orgId: string, request: Record<string, unknown>): Promise<string> {
  return serialWrite(orgId, async () => {
    const context = writeContext();
    const clientId = textOf(request.clientId) ?? context.newId();
    const written = await commitOfflineWrite(context, orgId, { kind: 'udhaar.payment', clientId, build: () => ({ payload: request }) });
    if (written) await afterOfflineWrite(context, orgId);
    return clientId;
  });
}
