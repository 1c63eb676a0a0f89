/** The pages of signing in, registering and joining; the session gate leaves them alone. */
const SIGN_IN_PATHS: readonly string[] = [
  '/login',
  '/register',
  '/forgot-password',
  '/reset-password',
  '/verify-email',
  '/auth/google/native/done',
  '/invite',
];

function under(path: string, prefix: string): boolean {
  return path === prefix || path.startsWith(`${prefix}/`);
}

/** The path without the trailing "/" that the built-in pages carry. */
export function routePath(pathname: string): string {
  return pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
}

export function isGateSignInPath(pathname: string): boolean {
  const path = routePath(pathname);
  return SIGN_IN_PATHS.some((prefix) => under(path, prefix));
}

export function isLoginPath(pathname: string): boolean {
  return under(routePath(pathname), '/login');
}
