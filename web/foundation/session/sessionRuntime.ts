import { getApiRuntime } from '../api/apiRuntime';
import { isDesktopShellRuntime } from '../shell/detection';

/** The page runs inside the desktop shell or the mobile app (the API client's own view of it). */
export function inNativeShell(): boolean {
  return getApiRuntime().isNativeShell();
}

/** The page runs inside the desktop shell, which keeps the token file. */
export function inDesktopShell(): boolean {
  return isDesktopShellRuntime();
}

/** The browser's own view of the network. */
export function browserOnline(): boolean {
  return getApiRuntime().isOnline();
}

export function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
