/**
 * Opening built-in pages through the shell. A route opened this way is a new document in the
 * main window, so the page's own router does not navigate as well.
 */
import { bundledShellFilePath, splitRouteHref } from './bundledPath';
import { desktopInvoke } from './desktopInvoke';
import { isBundledDesktopShell, isDesktopShellRuntime, isRemoteProductionHost } from './detection';
import { currentShellEnvironment, type ShellEnvironment } from './shellEnvironment';

/** Where a blank link leads. */
export const DEFAULT_APP_ROUTE = '/dashboard';

/** The cloud site returns the Google sign-in here; that page finishes it on the site. */
export const GOOGLE_NATIVE_DONE_PATH = '/auth/google/native/done';

/**
 * Asks the shell to open the route's built-in page; true when the shell took it. False
 * outside the desktop shell, and when the command fails or times out.
 */
export async function navigateToBundledAppRoute(
  path: string,
  query: string | URLSearchParams = '',
  env: ShellEnvironment = currentShellEnvironment(),
): Promise<boolean> {
  if (!isDesktopShellRuntime(env)) return false;
  try {
    await desktopInvoke('navigate_bundled_path', { path: bundledShellFilePath(path, query) }, undefined, env);
    return true;
  } catch {
    return false;
  }
}

/**
 * Inside the desktop shell, asks the shell to open the link's built-in page (without waiting
 * for it) and answers true; elsewhere answers false, and the page's own router navigates.
 */
export function navigateBundledShellRoute(href: string, env: ShellEnvironment = currentShellEnvironment()): boolean {
  if (!isDesktopShellRuntime(env)) return false;
  const { path, query } = splitRouteHref(href.trim() === '' ? DEFAULT_APP_ROUTE : href.trim());
  const target = path === '' ? DEFAULT_APP_ROUTE : path.startsWith('/') ? path : `/${path}`;
  void navigateToBundledAppRoute(target, query, env);
  return true;
}

/**
 * A page of the cloud site shown inside the shell (after a link or a sign-in round trip)
 * sends the window back to the shell's own page for the same route. True when it asked.
 */
export function returnFromCloudSite(env: ShellEnvironment = currentShellEnvironment()): boolean {
  if (!isDesktopShellRuntime(env) || isBundledDesktopShell(env)) return false;
  if (!isRemoteProductionHost(env.hostname)) return false;
  if (env.pathname.startsWith(GOOGLE_NATIVE_DONE_PATH)) return false;
  const path = env.pathname.replace(/^\/+|\/+$/g, '') === '' ? '/login' : env.pathname;
  void navigateToBundledAppRoute(path, env.search, env);
  return true;
}
