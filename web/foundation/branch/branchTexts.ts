/** The sentences of the branch frames and switchers. */
export const BRANCH_TEXTS = {
  allBranches: 'All branches',
  branchFallbackName: 'Branch',
  loadingBranch: 'Loading branch...',
  loadingShop: 'Loading shop...',
  loading: 'Loading...',
  redirecting: 'Redirecting...',
  allBranchesNotAllowed: 'All branches view is not allowed.',
  differentBranch: 'You are assigned to a different branch.',
  configLoadFailed: 'Could not load branch configuration.',
  configWithoutBranches:
    'Could not load branch configuration. Connect online once to sync branches, or open Settings → Storage to repair the local catalog.',
  offlineNotice:
    'Offline — saved branch settings are in use. Bills and stock work on this device; cloud sync when you are back online.',
  organizationFallbackName: 'Organization',
  newOrganization: 'New Organization',
  switchingOrganization: 'Switching organization…',
} as const;

export function organizationsHeading(count: number, max: number): string {
  return `Organizations (${count}/${max})`;
}
