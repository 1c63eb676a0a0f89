/**
 * The shell's token file. The tokens live only there (protected for the signed-in user); the web
 * view's storage never sees them.
 */
import { desktopInvoke, getDesktopInvoke } from '../shell/desktopInvoke';
import { inDesktopShell } from './sessionRuntime';

/** The record handed to the token file; further members of the cloud's answer are kept as they came. */
export interface NativeTokenRecord {
  accessToken: string;
  refreshToken?: string;
  /** Seconds, as the cloud gave it. */
  accessExpiresIn?: number;
  /** Milliseconds since the epoch: the save time plus `accessExpiresIn` seconds. */
  accessExpiresAt?: number;
  [member: string]: unknown;
}

export const SAVE_DESKTOP_SESSION_FAILED = 'Could not save desktop session';

/** The record in the token file, or null outside the desktop shell, for an empty file or unreadable text. */
export async function loadNativeTokens(): Promise<NativeTokenRecord | null> {
  const text = await desktopInvoke<unknown>('load_native_tokens');
  if (typeof text !== 'string' || text === '') return null;
  try {
    const record: unknown = JSON.parse(text);
    if (typeof record !== 'object' || record === null || Array.isArray(record)) return null;
    return record as NativeTokenRecord;
  } catch {
    return null;
  }
}

function lifetimeSeconds(value: unknown): number {
  const seconds = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  // A lifetime the cloud did not give counts as already due, so the next request refreshes.
  return Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
}

/** The cloud's token answer as the record to store, with its expiry time set from now. */
export function tokenRecordFromAnswer(answer: Record<string, unknown>, now = Date.now()): NativeTokenRecord {
  return { ...answer, accessExpiresAt: now + lifetimeSeconds(answer.accessExpiresIn) * 1000 } as NativeTokenRecord;
}

// Writing and clearing the file have no time-out: giving up halfway would leave the page believing
// in a session the file does not hold (or the other way round).
async function rawTokenCommand(command: 'save_native_tokens' | 'clear_native_tokens', args: Record<string, unknown>) {
  if (!inDesktopShell()) return;
  const invoke = getDesktopInvoke();
  if (!invoke) throw new Error(SAVE_DESKTOP_SESSION_FAILED);
  try {
    await invoke(command, args);
  } catch {
    throw new Error(SAVE_DESKTOP_SESSION_FAILED);
  }
}

/** Stores the cloud's token answer with its expiry time. Nothing happens outside the desktop shell. */
export async function saveNativeTokens(answer: Record<string, unknown>): Promise<void> {
  await rawTokenCommand('save_native_tokens', { payload: JSON.stringify(tokenRecordFromAnswer(answer)) });
}

/** Stores a record that already carries its expiry time, as it is. */
export async function saveNativeTokenRecord(record: NativeTokenRecord): Promise<void> {
  await rawTokenCommand('save_native_tokens', { payload: JSON.stringify(record) });
}

export async function clearNativeTokens(): Promise<void> {
  await rawTokenCommand('clear_native_tokens', {});
}
