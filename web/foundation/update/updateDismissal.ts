import { readStored, writeStored } from '../api/pageStorage';

/** The latest version whose optional notice the user put off. */
export const UPDATE_DISMISSED_STORAGE_KEY = 'ts-update-dismissed';

export function readDismissedUpdate(): string | null {
  return readStored(UPDATE_DISMISSED_STORAGE_KEY);
}

export function rememberDismissedUpdate(latest: string): void {
  writeStored(UPDATE_DISMISSED_STORAGE_KEY, latest);
}
