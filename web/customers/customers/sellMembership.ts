import { apiFetch } from '@/foundation/api';
import { newClientId } from '../shared';

/**
 * Sells or renews a membership with its bill, under a fresh client identifier; answers the bill's
 * identifier, or null when the answer names no bill. Failures reject with the cloud's error.
 */
export async function sellMembershipWithBill(body: object): Promise<string | null> {
  const answer = await apiFetch<{ sale?: { id?: string } }>('/api/v1/shop/engagement/membership/sell', {
    method: 'POST',
    body: JSON.stringify({ ...body, clientId: newClientId() }),
  });
  return answer.sale?.id ?? null;
}
