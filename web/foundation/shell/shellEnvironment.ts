/**
 * What the detection rules look at: the page's address, the user agent and the globals the
 * shell injects. Read from the window by default; tests and callers may pass their own.
 */
export interface ShellEnvironment {
  /** The page's scheme with its colon, as `location.protocol` gives it ("https:"). */
  protocol: string;
  /** The page's host name without port, lower case. */
  hostname: string;
  /** The page's port, the empty text for the scheme's default. */
  port: string;
  pathname: string;
  search: string;
  userAgent: string;
  /** Where the shell's globals are looked up (the window). */
  globals: Record<string, unknown>;
}

const NO_PAGE: ShellEnvironment = {
  protocol: '',
  hostname: '',
  port: '',
  pathname: '',
  search: '',
  userAgent: '',
  globals: {},
};

/** The current page's environment; an empty one while pages are rendered at build time. */
export function currentShellEnvironment(): ShellEnvironment {
  if (typeof window === 'undefined') return NO_PAGE;
  const { protocol, hostname, port, pathname, search } = window.location;
  return {
    protocol,
    hostname: hostname.toLowerCase(),
    port,
    pathname,
    search,
    userAgent: typeof navigator === 'undefined' ? '' : navigator.userAgent,
    globals: window as unknown as Record<string, unknown>,
  };
}

/** An environment for an address (and optionally a user agent and globals). */
export function shellEnvironmentFor(
  address: string,
  extra: Partial<Pick<ShellEnvironment, 'userAgent' | 'globals'>> = {},
): ShellEnvironment {
  const url = new URL(address);
  return {
    protocol: url.protocol,
    hostname: url.hostname.toLowerCase(),
    port: url.port,
    pathname: url.pathname,
    search: url.search,
    userAgent: extra.userAgent ?? '',
    globals: extra.globals ?? {},
  };
}
