import { connectBranchSessionHooks } from './connectBranchSessionHooks';

export * from './shopBranchConfig';
export * from './branchConfigCache';
export * from './localBranchRecords';
export { INFERRED_CODE_LENGTH, inferBranchConfigFromLocalDb } from './inferBranchConfigFromLocalDb';
export {
  resolveOfflineShopBranchConfig,
  resolveOfflineShopBranchConfigWithOrigin,
  type OfflineBranchConfig,
  type OfflineBranchConfigOrigin,
} from './resolveOfflineShopBranchConfig';
export { applyActiveBranchFromConfig } from './applyActiveBranchFromConfig';
export {
  fetchShopBranchConfig,
  seedOfflineShopBranchConfig,
  SHOP_BRANCH_CONFIG_PATH,
  SHOP_BRANCH_CONFIG_TIMEOUT_MS,
  type FetchShopBranchConfigOptions,
} from './fetchShopBranchConfig';
export { SHOP_BRANCH_CONFIG_STALE_MS, shopBranchConfigQueryKey, useShopBranchConfig } from './useShopBranchConfig';
export { BRANCH_TEXTS, organizationsHeading } from './branchTexts';
export { dispatchBranchChanged, subscribeBranchChanged, type BranchChangedDetail } from './branchChangedEvent';
export { applyTopBarBranchChoice, chooseActiveBranch } from './chooseActiveBranch';
export { BRANCH_DEPENDENT_QUERY_KEYS, canChooseBranch, switchActiveBranch, type SwitchBranchContext } from './switchActiveBranch';
export { resolveBranchKey, type BranchKeyResolution, type StoredBranch } from './resolveBranchKey';
export { ORGANIZATION_SWITCH_PATH, switchOrganization, type SwitchOrganizationContext } from './switchOrganization';
export { ORGANIZATION_LIST_PATH, useOrganizationList } from './useOrganizationList';
export { useActiveBranch } from '../shell/useShopPath';
export { legacyShopBranchKey } from './legacyShopBranchKey';
export { BranchSwitcher, branchSwitcherLabel, showsBranchSwitcher, type BranchSwitcherProps } from './BranchSwitcher';
export { NEW_ORGANIZATION_PATH, OrganizationSwitcher, type OrganizationSwitcherProps } from './OrganizationSwitcher';
export { ShopAreaFrame } from './ShopAreaFrame';
export { ShopBranchFrame, type ShopBranchFrameProps } from './ShopBranchFrame';
export { connectBranchSessionHooks } from './connectBranchSessionHooks';

// Every page that loads the foundation keeps the offline branch configuration seeded by the session.
connectBranchSessionHooks();
