/**
 * The local-first engine plugged into the foundation once per page, before any page asks the
 * cloud anything: importing the local API hands the shop's calls to the device (its writes at
 * once inside the shell, all of them while offline), importing the writers stores those writes on
 * the device, importing the storage area lets the session's warm-up prepare the PC for offline
 * billing, and the branch configuration can be rebuilt offline from the records it holds.
 */
import '@/local-first/api';
import '@/local-first/writes';
import '@/local-first/storage';
import { setLocalBranchRecords } from '@/foundation/branch';
import { getLocalDb } from '@/local-first/db';

export function connectLocalFirstEngine(): void {
  setLocalBranchRecords({ readRecords: (store, orgId) => getLocalDb().getAll(store, orgId) });
}
