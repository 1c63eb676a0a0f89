/**
 * Desktop notifications: the web view's own when the user allowed them, else inside the desktop
 * shell the shell's notification facility. Either may be missing; a notification that cannot be
 * shown is simply not shown.
 */
import { getDesktopInvoke } from '../shell/desktopInvoke';

export interface DesktopNotice {
  id: string;
  title: string;
  body: string;
}

/** The shell's notification commands. */
export const SHELL_NOTIFICATION = {
  isPermissionGranted: 'plugin:notification|is_permission_granted',
  requestPermission: 'plugin:notification|request_permission',
  notify: 'plugin:notification|notify',
} as const;

function webNotifications(): typeof Notification | null {
  return typeof window !== 'undefined' && typeof window.Notification === 'function' ? window.Notification : null;
}

/** Asks for the web view's permission unless the user has answered before. */
export async function askWebNotificationPermission(): Promise<void> {
  const api = webNotifications();
  if (!api || api.permission !== 'default') return;
  try {
    await api.requestPermission();
  } catch {
    // A web view without the prompt keeps the default answer.
  }
}

async function showThroughShell(notice: DesktopNotice): Promise<boolean> {
  const invoke = getDesktopInvoke();
  if (!invoke) return false;
  try {
    if ((await invoke(SHELL_NOTIFICATION.isPermissionGranted)) !== true) {
      if ((await invoke(SHELL_NOTIFICATION.requestPermission)) !== 'granted') return false;
    }
    await invoke(SHELL_NOTIFICATION.notify, { title: notice.title, body: notice.body });
    return true;
  } catch {
    return false;
  }
}

/**
 * Shows one notification; `onOpen` runs when the user clicks the web view's notification.
 * Answers whether a notification was handed to either facility.
 */
export async function showDesktopNotification(notice: DesktopNotice, onOpen: () => void): Promise<boolean> {
  const api = webNotifications();
  if (api && api.permission === 'granted') {
    try {
      const shown = new api(notice.title, { body: notice.body, tag: notice.id });
      shown.onclick = () => {
        window.focus();
        onOpen();
        shown.close();
      };
      return true;
    } catch {
      // Some engines refuse the constructor in the page; the shell may still show it.
    }
  }
  return showThroughShell(notice);
}
