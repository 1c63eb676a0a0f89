import { getQueryClient, queryKeys } from '@/foundation/api';
import { forgetBillNumberPreviews } from './billNumberPreview';

export const REFRESH_COALESCE_MS = 400;

export interface RefreshAfterSaveInput {
  orgId: string;
  /** The bill's 10-digit mobile, when it had one. */
  phoneDigits?: string | null;
  customerId?: string | null;
  courier?: boolean;
  /** An edit: only the bills and the stock changed. */
  edit?: boolean;
}

type Key = readonly unknown[];

function keysOf(input: RefreshAfterSaveInput): Key[] {
  const { orgId } = input;
  const shop = queryKeys.modules.shop;
  const keys: Key[] = [shop.invoices(orgId).slice(0, 4), shop.inventory(orgId).slice(0, 4)];
  if (input.edit) return keys;
  keys.push(
    shop.sales(orgId).slice(0, 4),
    shop.dashboard(orgId).slice(0, 4),
    [...shop.all(orgId), 'customer-registry'],
    queryKeys.notificationsUnread(orgId),
  );
  if (input.phoneDigits) keys.push(shop.customerByPhone(orgId, input.phoneDigits));
  if (input.courier) keys.push([...shop.all(orgId), 'deliveries']);
  if (input.customerId) keys.push(shop.engagement(orgId, input.customerId));
  return keys;
}

const pending = new Map<string, { timer: ReturnType<typeof setTimeout>; keys: Map<string, Key> }>();

/**
 * Marks what a save changed as stale. Saves of one organisation within 400 ms share one
 * refresh, so a run of quick bills does not reload every list after each.
 */
export function refreshAfterSave(input: RefreshAfterSaveInput): void {
  forgetBillNumberPreviews();
  let entry = pending.get(input.orgId);
  if (!entry) {
    const keys = new Map<string, Key>();
    const timer = setTimeout(() => {
      pending.delete(input.orgId);
      const client = getQueryClient();
      for (const key of keys.values()) void client.invalidateQueries({ queryKey: [...key] });
    }, REFRESH_COALESCE_MS);
    entry = { timer, keys };
    pending.set(input.orgId, entry);
  }
  for (const key of keysOf(input)) entry.keys.set(JSON.stringify(key), key);
}
