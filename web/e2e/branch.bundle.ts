// The branch code bundled for a page, so the browser suite runs the real branch configuration,
// branch choice and switch inside the stand-in's origin with the real API client.
import { build, type Plugin } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FOUNDATION_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../foundation');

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

export async function bundleBranch(): Promise<string> {
  const result = await build({
    stdin: { contents: ENTRY, resolveDir: FOUNDATION_DIR, loader: 'ts' },
    bundle: true,
    format: 'iife',
    globalName: BRANCH_GLOBAL,
    platform: 'browser',
    target: 'es2022',
    write: false,
    logLevel: 'silent',
    jsx: 'automatic',
    plugins: [noRouter],
    define: {
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN': '""',
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS': '""',
      'process.env.NODE_ENV': '"production"',
    },
  });
  const [output] = result.outputFiles;
  if (!output) throw new Error('the branch bundle came out empty');
  return output.text;
}
