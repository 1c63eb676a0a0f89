// The branch code bundled for a page, so the browser suite runs the real branch configuration,
// branch choice and switch inside the stand-in's origin with the real API client.
import type { Plugin } from 'esbuild';
import path from 'node:path';

import { bundleForPage, WEB_DIR } from './harness/pageBundle';

const FOUNDATION_DIR = path.join(WEB_DIR, 'foundation');

/** Name of the window global that holds the bundled branch code. */
export const BRANCH_GLOBAL = '__kxBranchUnderTest';

const ENTRY = `
export { QueryClient } from '@tanstack/react-query';
export { fetchShopBranchConfig } from './branch/fetchShopBranchConfig';
export { applyTopBarBranchChoice } from './branch/chooseActiveBranch';
export { switchActiveBranch } from './branch/switchActiveBranch';
export { apiFetch } from './api/apiFetch';
export { setActiveOrganizationId } from './api/activeOrganization';
export { getActiveBranchId, setActiveBranchId } from './api/activeBranch';
`;

// The branch event's name lives beside the shop path hook; its router is never used here.
const noRouter: Plugin = {
  name: 'no-router',
  setup(build) {
    build.onResolve({ filter: /^next\/navigation$/ }, () => ({ path: 'next-navigation', namespace: 'stub' }));
    build.onLoad({ filter: /.*/, namespace: 'stub' }, () => ({
      contents: 'export const usePathname = () => ""; export const useRouter = () => ({});',
      loader: 'js',
    }));
  },
};

export function bundleBranch(): Promise<string> {
  return bundleForPage({ entry: ENTRY, resolveDir: FOUNDATION_DIR, globalName: BRANCH_GLOBAL, plugins: [noRouter], what: 'branch' });
}
