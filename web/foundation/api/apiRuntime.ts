import { CLOUD_SETTINGS, DEFAULT_CLOUD_ORIGIN } from '../config/cloudSettings';
import { isNativeShell } from '../shell/detection';

/**
 * What the API client needs to know about where the page runs. Kept behind one small interface so
 * the client reads the shell detection and the build's cloud setting in one place, and tests can
 * put the page anywhere.
 */

export interface PageLocation {
  readonly protocol: string;
  readonly hostname: string;
  readonly port: string;
  readonly origin: string;
}

export interface ApiRuntime {
  /** The page runs inside the desktop shell or the mobile app. */
  isNativeShell(): boolean;
  /** The cloud origin exactly as the build gave it (trimmed), or the empty text. */
  configuredCloudOrigin(): string;
  /** The build's own cloud origin, used whenever the configured one cannot be. */
  defaultCloudOrigin(): string;
  pageLocation(): PageLocation;
  /** The browser's own view of the network. */
  isOnline(): boolean;
}

const NO_PAGE: PageLocation = { protocol: 'http:', hostname: 'localhost', port: '', origin: 'http://localhost' };

export const browserApiRuntime: ApiRuntime = {
  isNativeShell: () => isNativeShell(),
  configuredCloudOrigin: () => CLOUD_SETTINGS.configuredOrigin,
  defaultCloudOrigin: () => DEFAULT_CLOUD_ORIGIN,
  pageLocation: () => (typeof window === 'undefined' ? NO_PAGE : window.location),
  isOnline: () => (typeof navigator === 'undefined' ? true : navigator.onLine !== false),
};

let current: ApiRuntime = browserApiRuntime;

export function getApiRuntime(): ApiRuntime {
  return current;
}

/** Replaces parts of the runtime (tests; a host that knows better). Null restores the default. */
export function setApiRuntime(runtime: Partial<ApiRuntime> | null): void {
  current = runtime ? { ...browserApiRuntime, ...runtime } : browserApiRuntime;
}
