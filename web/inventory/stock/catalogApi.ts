import type { QueryClient } from '@tanstack/react-query';
import { apiFetch, isApiClientError, queryKeys } from '@/foundation/api';

export const productsQueryKey = (orgId: string) => [...queryKeys.modules.shop.all(orgId), 'products'] as const;

/** After a catalogue write: the products, stock rows, stock analytics and unread notifications. */
export async function refreshCatalog(client: QueryClient, orgId: string): Promise<void> {
  await Promise.all([
    client.invalidateQueries({ queryKey: productsQueryKey(orgId) }),
    client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.all(orgId), 'inventory'] }),
    client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.all(orgId), 'picker'] }),
    client.invalidateQueries({ queryKey: ['shop', 'inventory'] }),
    client.invalidateQueries({ queryKey: queryKeys.notificationsUnread(orgId) }),
  ]);
}

export function sendJson<T = unknown>(path: string, method: 'POST' | 'PATCH' | 'DELETE', body: unknown): Promise<T> {
  return apiFetch<T>(path, { method, body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } });
}

/** The server's sentence when it gave one, else the operation's own. */
export function catalogFailureText(error: unknown, fallback: string): string {
  if (isApiClientError(error) && error.message.trim() !== '') return error.message;
  return fallback;
}

/** The stock step: the row path, which the device records local-first as a stock count. */
export function sendStockStep(itemId: string, quantity: number): Promise<unknown> {
  return sendJson(`/api/v1/shop/inventory/${encodeURIComponent(itemId)}`, 'PATCH', { itemId, quantity });
}
