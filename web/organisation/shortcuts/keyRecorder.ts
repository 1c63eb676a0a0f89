/**
 * Records the keys of one shortcut from key presses. A single letter or digit may be the first
 * of two keys pressed one after the other ("G then D"), so it is held for a moment: a second one
 * in that time makes the pair, none makes the single key. Anything else (a combination with a
 * modifier, a named key such as F2) is recorded as pressed.
 */
import { keysFromKeyboardEvent, type KeyPress } from '@/foundation';

export const SEQUENCE_WAIT_MS = 1_400;

export interface KeyRecorderEvents {
  /** The keys were taken; recording is over. */
  onRecorded(keys: string[]): void;
  /** Escape ended recording without keys. */
  onCancelled(): void;
  /** The first of two keys is held while the second is awaited. */
  onPending(first: string): void;
}

export interface KeyRecorder {
  press(event: KeyPress): void;
  /** Drops a held key without recording it (recording ended from outside). */
  dispose(): void;
}

function startsSequence(names: readonly string[]): boolean {
  const only = names.length === 1 ? names[0] : undefined;
  return only !== undefined && only.length === 1;
}

export function createKeyRecorder(events: KeyRecorderEvents, waitMs: number = SEQUENCE_WAIT_MS): KeyRecorder {
  let held: string | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let done = false;

  const stopTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const finish = (keys: string[] | null) => {
    stopTimer();
    held = null;
    done = true;
    if (keys) events.onRecorded(keys);
    else events.onCancelled();
  };

  return {
    press(event) {
      if (done) return;
      if (event.key === 'Escape') {
        finish(null);
        return;
      }
      const names = keysFromKeyboardEvent(event);
      if (names.length === 0) return;
      if (held !== null) {
        const first = held;
        if (startsSequence(names)) {
          finish([first, names[0] as string]);
          return;
        }
        // Not a second letter: the press stands on its own and the held key is dropped.
        stopTimer();
        held = null;
      }
      if (startsSequence(names)) {
        held = names[0] as string;
        const first = held;
        timer = setTimeout(() => finish([first]), waitMs);
        events.onPending(first);
        return;
      }
      finish(names);
    },
    dispose() {
      stopTimer();
      held = null;
      done = true;
    },
  };
}
