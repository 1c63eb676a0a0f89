// The session code bundled for a page, so the browser suite runs the real sign-in, token and
// start-up code inside the stand-in's origin (its cookies, its offline switch).
import { build } from 'esbuild';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FOUNDATION_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../foundation');

/** Name of the window global that holds the bundled session code. */
export const SESSION_GLOBAL = '__kxSessionUnderTest';

const ENTRY = `
export { useAuthStore, emptyAuthState } from './session/authStore';
export { connectSessionAccessToken } from './session/connectAccessToken';
export { getNativeAccessToken } from './session/accessToken';
export { loadNativeTokens } from './session/nativeTokens';
export { signInWithPassword, signInWithCode } from './session/passwordSignIn';
export { startNativeGoogleSignIn, finishNativeGoogleOAuthFromUrl } from './session/googleSignIn';
export { isNativeAppSessionReady } from './session/sessionReadiness';
export { resolvePostAuthRedirectPath } from './session/postAuthRedirect';
export { logoutUser } from './session/logoutUser';
export { readOfflineSessionTicket } from './session/offlineTicket';
export { readNativeDisplayCache } from './session/displayCache';
export { useWebSessionStore, refreshWebSession } from './session/webSessionClient';
export { setActiveOrganizationId } from './api/activeOrganization';
`;

export async function bundleSession(): Promise<string> {
  const result = await build({
    stdin: { contents: ENTRY, resolveDir: FOUNDATION_DIR, loader: 'ts' },
    bundle: true,
    format: 'iife',
    globalName: SESSION_GLOBAL,
    platform: 'browser',
    target: 'es2022',
    write: false,
    logLevel: 'silent',
    jsx: 'automatic',
    define: {
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_ORIGIN': '""',
      'process.env.NEXT_PUBLIC_KALVENDRIX_CLOUD_HOSTS': '""',
      'process.env.NODE_ENV': '"production"',
    },
  });
  const [output] = result.outputFiles;
  if (!output) throw new Error('the session bundle came out empty');
  return output.text;
}
