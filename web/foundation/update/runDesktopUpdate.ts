import { desktopInvoke, getDesktopInvoke } from '../shell/desktopInvoke';
import { UPDATE_TEXTS } from './updateTexts';

export const UPDATER_COMMANDS = {
  check: 'plugin:updater|check',
  downloadAndInstall: 'plugin:updater|download_and_install',
  restart: 'plugin:process|restart',
} as const;

/** How long the page waits for each step of the shell's update facility. */
export const UPDATE_TIMEOUT_MS = {
  check: 30_000,
  // A whole build comes down and is checked before it is installed.
  downloadAndInstall: 15 * 60_000,
  restart: 30_000,
} as const;

export type DesktopUpdateOutcome = 'not-in-shell' | 'up-to-date' | 'restarting' | 'failed';

export interface DesktopUpdateResult {
  ok: boolean;
  message?: string;
  outcome: DesktopUpdateOutcome;
}

/**
 * Runs the shell's update facility: check, download and install (the shell refuses a build that
 * does not match its signature), then restart. When anything fails the answer is not ok and says
 * that the installer download takes over; opening it is the caller's part, with the version it
 * knows should be installed. No update found answers ok with "Already up to date".
 */
export async function runDesktopUpdate(): Promise<DesktopUpdateResult> {
  if (!getDesktopInvoke()) return { ok: false, message: UPDATE_TEXTS.notInDesktopShell, outcome: 'not-in-shell' };
  try {
    const offer = await desktopInvoke(UPDATER_COMMANDS.check, {}, UPDATE_TIMEOUT_MS.check);
    if (offer === null || offer === undefined) return { ok: true, message: UPDATE_TEXTS.alreadyUpToDate, outcome: 'up-to-date' };
    await desktopInvoke(UPDATER_COMMANDS.downloadAndInstall, {}, UPDATE_TIMEOUT_MS.downloadAndInstall);
    await desktopInvoke(UPDATER_COMMANDS.restart, {}, UPDATE_TIMEOUT_MS.restart);
    return { ok: true, outcome: 'restarting' };
  } catch {
    return { ok: false, message: UPDATE_TEXTS.autoUpdateUnavailable, outcome: 'failed' };
  }
}
