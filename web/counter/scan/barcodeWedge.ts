import { isTypingTarget } from '@/foundation/shortcuts';

/** Keys of one scan arrive closer together than this; a longer pause starts a new code. */
export const WEDGE_KEY_GAP_MS = 85;
/** A scan has at least this many characters before its Enter. */
export const WEDGE_MIN_CODE_LENGTH = 4;

export interface BarcodeWedgeOptions {
  /** The scan box: keys typed there are its own. */
  getScanInput: () => HTMLElement | null;
  onScan: (code: string) => void;
  /** The clock of the gaps; by default the moment each key was pressed. */
  now?: () => number;
}

export interface BarcodeWedge {
  /** The window's key handler, to be listened to in the capture phase. */
  onKeyDown: (event: KeyboardEvent) => void;
  dispose: () => void;
}

function isPlainButtonTarget(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || typeof element.closest !== 'function') return false;
  return element.closest('button, a[href], [role="button"], [role="link"], summary') !== null;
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
 */
export function createBarcodeWedge(options: BarcodeWedgeOptions): BarcodeWedge {
  // When a key was pressed, not when the page got round to it: a page busy for a moment (the
  // line of the scan before being drawn) hands on a scanner's keys late and together, and timing
  // them on arrival would break one code into pieces and lose the first.
  const pressedAt = (event: KeyboardEvent): number =>
    options.now ? options.now() : event.timeStamp > 0 ? event.timeStamp : performance.now();
  let buffer = '';
  let lastKeyAt = 0;
  let lone: { event: KeyboardEvent; target: EventTarget | null; timer: ReturnType<typeof setTimeout> } | null = null;
  const handedOn = new WeakSet<Event>();

  const cancelLone = () => {
    if (lone) clearTimeout(lone.timer);
    lone = null;
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (handedOn.has(event)) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const scanInput = options.getScanInput();
    if (scanInput && event.target === scanInput) return;
    if (isTypingTarget(event.target)) return;
    if (event.key === ' ' && isPlainButtonTarget(event.target)) return;
    const at = pressedAt(event);
    if (buffer !== '' && at - lastKeyAt > WEDGE_KEY_GAP_MS) buffer = '';
    cancelLone();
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
    const target = event.target;
    lone = {
      event,
      target,
      timer: setTimeout(() => {
        const held = lone;
        lone = null;
        if (!held) return;
        // Handed on: the key no longer begins a code.
        buffer = '';
        const copy = copyOf(held.event);
        handedOn.add(copy);
        (held.target ?? window).dispatchEvent(copy);
      }, WEDGE_KEY_GAP_MS),
    };
  };

  return { onKeyDown, dispose: cancelLone };
}
