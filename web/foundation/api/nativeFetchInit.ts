import { getApiRuntime } from './apiRuntime';

export const CLIENT_HEADER = 'X-Kalvendrix-Client';

/** Request options with the shell's client mark (inside a shell) and cookies sent. */
export function nativeFetchInit<T extends RequestInit>(init: T = {} as T): T {
  const headers = new Headers(init.headers);
  if (getApiRuntime().isNativeShell()) headers.set(CLIENT_HEADER, 'native');
  return { ...init, headers, credentials: init.credentials ?? 'include' };
}
