import { desktopInvoke, getDesktopInvoke } from '../shell/desktopInvoke';
import { UNKNOWN_APP_VERSION } from './updateState';

/** The shell's own version query. */
export const APP_VERSION_COMMAND = 'plugin:app|version';

/** The installed application's version as the shell tells it; "0.0.0" outside the shell or when it cannot. */
export async function getDesktopCurrentVersion(): Promise<string> {
  if (!getDesktopInvoke()) return UNKNOWN_APP_VERSION;
  try {
    const version = await desktopInvoke<unknown>(APP_VERSION_COMMAND);
    return typeof version === 'string' && version.trim() !== '' ? version.trim() : UNKNOWN_APP_VERSION;
  } catch {
    return UNKNOWN_APP_VERSION;
  }
}
