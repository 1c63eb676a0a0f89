// The session, the local-first engine and the Storage & Sync page bundled for a page, so the
// browser suite prepares a PC, bills offline and syncs with the real code inside the stand-in's
// origin (its offline switch, its certificate).
import type { Plugin } from 'esbuild';

import { bundleForPage, WEB_DIR } from './harness/pageBundle';

/** Name of the window global that holds the bundled code. */
export const STORAGE_GLOBAL = '__kxStorageUnderTest';

const ENTRY = `
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { StorageSyncPage } from './local-first/storage/StorageSyncPage';
export { useAuthStore } from './foundation/session/authStore';
export { connectSessionAccessToken } from './foundation/session/connectAccessToken';
export { signInWithPassword } from './foundation/session/passwordSignIn';
export { apiFetch } from './foundation/api/apiFetch';
export { getActiveBranchId } from './foundation/api/activeBranch';
export { registerLocalFirstApi } from './local-first/api/localFirstApi';
export { registerLocalWriters } from './local-first/writes/registerLocalWriters';
export { getLocalDb } from './local-first/db/getLocalDb';
export { runSync } from './local-first/sync/syncOperations';
export { useSyncStore } from './local-first/sync/useSyncStore';
export { isDesktopOfflinePrepared } from './local-first/storage/offlinePrepared';
export { prepareDesktopForOffline } from './local-first/storage/prepareDesktopForOffline';
export function mountStoragePage(element) {
  createRoot(element).render(createElement(StorageSyncPage));
}
`;

// The page runs without the framework's router: links are plain anchors.
const noFramework: Plugin = {
  name: 'no-framework',
  setup(build) {
    build.onResolve({ filter: /^next\/(navigation|link)$/ }, (args) => ({ path: args.path, namespace: 'stub' }));
    build.onLoad({ filter: /^next\/navigation$/, namespace: 'stub' }, () => ({
      contents: 'export const usePathname = () => ""; export const useParams = () => ({}); export const useSearchParams = () => new URLSearchParams(); export const useRouter = () => ({ push() {}, replace() {}, back() {}, refresh() {}, prefetch() {} });',
      loader: 'js',
    }));
    build.onLoad({ filter: /^next\/link$/, namespace: 'stub' }, () => ({
      contents:
        'import { createElement } from "react"; export default function Link({ href, children, prefetch, replace, scroll, ...rest }) { return createElement("a", { href, ...rest }, children); }',
      loader: 'js',
      resolveDir: WEB_DIR,
    }));
  },
};

export function bundleStorage(): Promise<string> {
  return bundleForPage({ entry: ENTRY, resolveDir: WEB_DIR, loader: 'tsx', globalName: STORAGE_GLOBAL, plugins: [noFramework], what: 'storage' });
}
