import { createRecordOffline } from './createRecordOffline';

/** An expense recorded on the device and queued as "expense.create"; answers its identifier. */
export function createExpenseOffline(orgId: string, request: Record<string, unknown>): Promise<string> {
  return createRecordOffline('expenses', 'expense.create', orgId, request);
}
