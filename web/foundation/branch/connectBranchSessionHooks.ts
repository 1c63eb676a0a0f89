import { setSessionHooks } from '../session/sessionHooks';
import { clearShopBranchConfigCaches } from './branchConfigCache';
import { seedOfflineShopBranchConfig } from './fetchShopBranchConfig';

/** The session's warm-up and offline start keep an offline branch configuration ready. */
export function connectBranchSessionHooks(): void {
  setSessionHooks({
    seedOfflineBranchConfig: (orgId) => seedOfflineShopBranchConfig(orgId),
    forgetUserBranchState: () => clearShopBranchConfigCaches(),
  });
}
