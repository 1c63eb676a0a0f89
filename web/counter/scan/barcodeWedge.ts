import { isTypingTarget } from '@/foundation/shortcuts';

/** Keys of one scan arrive closer together than this; a longer pause starts a new code. */
export const WEDGE_KEY_GAP_MS = 85;
/** A scan has at least this many characters before its Enter. */
export const WEDGE_MIN_CODE_LENGTH = 4;

/** The longest a lone key waits for a late second key, beyond the gap itself. */
export const WEDGE_MAX_LATE_WAIT_MS = 1000;
/** How long a measured delivery delay is remembered for later lone keys. */
const LATENESS_MEMORY_MS = 10_000;

export interface BarcodeWedgeOptions {
  /** The scan box: keys typed there are its own. */
  getScanInput: () => HTMLElement | null;
  onScan: (code: string) => void;
  /**
   * The page's clock, on the same time base as the events' `timeStamp` (by default
   * `performance.now()`): when a key reached the page, beside when it was pressed.
   */
  clock?: () => number;
}

export interface BarcodeWedge {
  /** The window's key handlers, to be listened to in the capture phase. */
  onKeyDown: (event: KeyboardEvent) => void;
  onKeyUp: (event: KeyboardEvent) => void;
  dispose: () => void;
}

function isPlainButtonTarget(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || typeof element.closest !== 'function') return false;
  return element.closest('button, a[href], [role="button"], [role="link"], summary') !== null;
}

/** A release of the key pressed: by its physical key where known (Shift may be let go first). */
function sameKey(release: KeyboardEvent, press: KeyboardEvent): boolean {
  return release.code !== '' && press.code !== '' ? release.code === press.code : release.key === press.key;
}

function copyOf(event: KeyboardEvent): KeyboardEvent {
  return new KeyboardEvent('keydown', {
    key: event.key,
    code: event.code,
    location: event.location,
    repeat: event.repeat,
    shiftKey: event.shiftKey,
    ctrlKey: event.ctrlKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    bubbles: true,
    cancelable: true,
    composed: true,
  });
}

/**
 * A keyboard-wedge scanner types its code fast and ends with Enter. Its keys are held back from
 * the page and handed to `onScan` as one code. A lone key with nothing after it within the gap
 * was a person pressing a shortcut: it is sent again at its target, and that copy passes, so
 * the page's number keys, "?" and two-key moves keep working beside the wedge.
 *
 * Every decision reads when a key was pressed (the event's own time), never when it reached the
 * page: a busy machine hands on a scanner's keys late and far apart (hundreds of milliseconds
 * between keys pressed 2 ms apart), and a person's keys late and bunched together. A lone key
 * therefore waits for the gap plus the delay the window is delivering keys with, and whatever
 * key comes next settles it by its own press time.
 *
 * A lone key is also held until its release has come: the window hands the page one key event
 * at a time, so on a machine short of time a scanner's release, and the key after it, come
 * hundreds of milliseconds after the first key although they were pressed a few apart. The
 * release, timed like a press, tells how late the window is right now, even after a quiet
 * spell; a person's key is released about when the gap ends, so it is handed on as soon.
 */
export function createBarcodeWedge(options: BarcodeWedgeOptions): BarcodeWedge {
  const clock = options.clock ?? (() => performance.now());
  const pressedAt = (event: KeyboardEvent, arrived: number): number => (event.timeStamp > 0 ? event.timeStamp : arrived);
  let buffer = '';
  let lastKeyAt = 0;
  // The last key seen (any key the wedge looks at): when it was pressed and when it arrived.
  let previous: { pressed: number; arrived: number } | null = null;
  // The largest delivery delay between keys seen lately, and when it was seen.
  let lateness = { ms: 0, at: -Infinity };
  let lone: {
    event: KeyboardEvent;
    target: EventTarget | null;
    pressed: number;
    arrived: number;
    /** When the gap, stretched by the window's delay, runs out. */
    gapEnds: number;
    released: boolean;
    timer: ReturnType<typeof setTimeout>;
  } | null = null;
  const handedOn = new WeakSet<Event>();

  const cancelLone = () => {
    if (lone) clearTimeout(lone.timer);
    lone = null;
  };
  // The held key is a person's: it reaches its target now. It stays in the buffer, so that a
  // scanner's key pressed within the gap but delivered after this still continues one code.
  const handOn = () => {
    const held = lone;
    cancelLone();
    if (!held) return;
    const copy = copyOf(held.event);
    handedOn.add(copy);
    (held.target ?? window).dispatchEvent(copy);
  };

  const noteDelivery = (pressed: number, arrived: number) => {
    if (previous) {
      const late = arrived - previous.arrived - (pressed - previous.pressed);
      if (late > 0 && (late >= lateness.ms || arrived - lateness.at > LATENESS_MEMORY_MS)) lateness = { ms: late, at: arrived };
    }
    previous = { pressed, arrived };
  };
  // How much longer than the gap a lone key waits: the delay keys are arriving with, seen
  // directly (when the event's time is on the page's clock) or between recent keys.
  const lateWait = (pressed: number, arrived: number): number => {
    const own = arrived - pressed;
    const direct = own > 0 && own < 10_000 ? own : 0;
    const recent = arrived - lateness.at <= LATENESS_MEMORY_MS ? lateness.ms : 0;
    return Math.min(WEDGE_MAX_LATE_WAIT_MS, Math.max(direct, recent));
  };

  // The gap has run out: the key goes on once released, or when its release is overdue.
  const gapOver = () => {
    if (!lone) return;
    const overdue = lone.arrived + WEDGE_KEY_GAP_MS + WEDGE_MAX_LATE_WAIT_MS - clock();
    if (lone.released || overdue <= 0) handOn();
    else lone.timer = setTimeout(handOn, overdue);
  };

  // Keys the wedge leaves alone: with a modifier, or typed into the scan box or another field.
  const isPagesOwn = (event: KeyboardEvent): boolean => {
    if (event.ctrlKey || event.metaKey || event.altKey) return true;
    const scanInput = options.getScanInput();
    if (scanInput && event.target === scanInput) return true;
    return isTypingTarget(event.target);
  };

  const onKeyUp = (event: KeyboardEvent) => {
    if (isPagesOwn(event)) return;
    const arrived = clock();
    const at = pressedAt(event, arrived);
    noteDelivery(at, arrived);
    if (!lone || lone.released || !sameKey(event, lone.event)) return;
    lone.released = true;
    // A key pressed within the gap of the held one comes about as late as this release did.
    const wait = Math.max(0, lone.pressed + WEDGE_KEY_GAP_MS - at) + lateWait(at, arrived);
    const until = Math.max(arrived + wait, lone.gapEnds);
    clearTimeout(lone.timer);
    if (until <= arrived) handOn();
    else lone.timer = setTimeout(handOn, until - arrived);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (handedOn.has(event) || isPagesOwn(event)) return;
    if (event.key === ' ' && isPlainButtonTarget(event.target)) return;
    const arrived = clock();
    const at = pressedAt(event, arrived);
    noteDelivery(at, arrived);
    if (lone) {
      // A key pressed within the gap continues the code; anything else leaves the held key alone.
      if (at - lone.pressed <= WEDGE_KEY_GAP_MS && (event.key.length === 1 || event.key === 'Enter')) cancelLone();
      else handOn();
    }
    if (buffer !== '' && at - lastKeyAt > WEDGE_KEY_GAP_MS) buffer = '';
    if (event.key === 'Enter') {
      const code = buffer.trim();
      buffer = '';
      if (code.length < WEDGE_MIN_CODE_LENGTH) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      options.onScan(code);
      options.getScanInput()?.focus({ preventScroll: true });
      return;
    }
    if (event.key.length !== 1) return;
    const startsCode = buffer === '';
    buffer += event.key;
    lastKeyAt = at;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (!startsCode) return;
    const wait = WEDGE_KEY_GAP_MS + lateWait(at, arrived);
    lone = { event, target: event.target, pressed: at, arrived, gapEnds: arrived + wait, released: false, timer: setTimeout(gapOver, wait) };
  };

  return { onKeyDown, onKeyUp, dispose: cancelLone };
}
