/**
 * The local-first engine plugged into the foundation once per page, before any page asks the
 * cloud anything: importing the local API hands the shop's calls to the device (its writes at
 * once inside the shell, all of them while offline), importing the writers stores those writes on
 * the device, the storage area's session hook lets the session's warm-up prepare the PC for
 * offline billing, and the branch configuration can be rebuilt offline from the records it holds.
 * The hook is taken from its own module, not the storage area's front door, which also carries its
 * settings page and notices that the sign-in page has no use for.
 */
import '@/local-first/api';
import '@/local-first/writes';
import { setLocalBranchRecords } from '@/foundation/branch';
import { getLocalDb } from '@/local-first/db';
import { connectStorageSessionHooks } from '@/local-first/storage/connectStorageSessionHooks';

export function connectLocalFirstEngine(): void {
  connectStorageSessionHooks();
  setLocalBranchRecords({ readRecords: (store, orgId) => getLocalDb().getAll(store, orgId) });
}
