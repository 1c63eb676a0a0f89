// The API client's request functions bundled for a page, so the browser suite runs the real client
// code inside the stand-in's origin (its cookies, its offline switch) rather than a copy of it.
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const API_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../foundation/api');

/** Name of the window global that holds the bundled client. */
export const CLIENT_GLOBAL = '__kxApiClientUnderTest';

const ENTRY = `
export { apiFetch } from './apiFetch';
export { apiFetchRaw } from './apiFetchRaw';
export { apiFetchBlob } from './apiFetchBlob';
export { setApiRuntime } from './apiRuntime';
export { setAccessTokenProvider } from './accessTokenPort';
export { noLocalApi, setLocalApi } from './localApiPort';
export { setActiveOrganizationId } from './activeOrganization';
export { setActiveBranchId } from './activeBranch';
export { storeDevModeUnlock } from './retailUnlock';
`;

export async function bundleApiClient(): Promise<string> {
  const result = await build({
    stdin: { contents: ENTRY, resolveDir: API_DIR, loader: 'ts' },
    bundle: true,
    format: 'iife',
    globalName: CLIENT_GLOBAL,
    platform: 'browser',
    target: 'es2022',
    write: false,
    logLevel: 'silent',
    define: {
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN': '""',
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS': '""',
      'process.env.NODE_ENV': '"production"',
    },
  });
  const [output] = result.outputFiles;
  if (!output) throw new Error('the API client bundle came out empty');
  return output.text;
}
