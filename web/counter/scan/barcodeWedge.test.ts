// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBarcodeWedge } from '.';

let scans: string[];
let reached: string[];
let scanBox: HTMLInputElement;
let dispose: () => void;

/** A key reaching the page now; `pressedAt` is its own time (by default now: delivered at once). */
function press(key: string, target: EventTarget = document.body, init: KeyboardEventInit = {}, pressedAt = Date.now()): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'timeStamp', { value: pressedAt });
  target.dispatchEvent(event);
  return event;
}

/** A key's release reaching the page now; `releasedAt` is its own time. */
function release(key: string, releasedAt = Date.now(), target: EventTarget = document.body): KeyboardEvent {
  const event = new KeyboardEvent('keyup', { key, bubbles: true, cancelable: true });
  Object.defineProperty(event, 'timeStamp', { value: releasedAt });
  target.dispatchEvent(event);
  return event;
}

/**
 * A scanner's keys as the window hands them on: one event at a time, each press and release
 * `stepMs` after the one before although the keys were pressed 2 ms apart (released 1 ms after).
 */
function deliverOneEventAtATime(text: string, stepMs: number) {
  const from = Date.now();
  const events = [...text, 'Enter'].flatMap((key, i) => [
    () => press(key, document.body, {}, from + i * 2),
    () => release(key, from + i * 2 + 1),
  ]);
  events.forEach((send, i) => {
    if (i > 0) vi.advanceTimersByTime(stepMs);
    send();
  });
}

/**
 * A scanner's code pressed `pressGapMs` apart from `pressedFrom` on, while the window hands the
 * page one key every `deliveryGapMs`.
 */
function deliverLate(text: string, pressedFrom: number, pressGapMs: number, deliveryGapMs: number) {
  [...text, 'Enter'].forEach((key, i) => {
    if (i > 0) vi.advanceTimersByTime(deliveryGapMs);
    press(key, document.body, {}, pressedFrom + i * pressGapMs);
  });
}

function typeFast(text: string, gapMs = 10, target?: EventTarget) {
  for (const key of text) {
    press(key, target);
    vi.advanceTimersByTime(gapMs);
  }
}

beforeEach(() => {
  vi.useFakeTimers();
  scans = [];
  reached = [];
  document.body.innerHTML = '<input id="scan"><input id="name"><textarea id="note"></textarea><button id="btn">Pay</button>';
  scanBox = document.getElementById('scan') as HTMLInputElement;
  const wedge = createBarcodeWedge({ getScanInput: () => scanBox, onScan: (code) => scans.push(code), clock: () => Date.now() });
  const page = (event: KeyboardEvent) => reached.push(event.key);
  window.addEventListener('keydown', wedge.onKeyDown, true);
  window.addEventListener('keyup', wedge.onKeyUp, true);
  window.addEventListener('keydown', page);
  dispose = () => {
    window.removeEventListener('keydown', wedge.onKeyDown, true);
    window.removeEventListener('keyup', wedge.onKeyUp, true);
    window.removeEventListener('keydown', page);
    wedge.dispose();
  };
});

afterEach(() => {
  dispose();
  vi.useRealTimers();
});

describe('the keyboard wedge', () => {
  it('hands a fast code with its capital letters to the scan, and only there', () => {
    typeFast('F123');
    const enter = press('Enter');
    expect(scans).toEqual(['F123']);
    expect(enter.defaultPrevented).toBe(true);
    vi.advanceTimersByTime(500);
    expect(reached).toEqual([]);
    expect(document.activeElement).toBe(scanBox);
  });

  it('times the keys by when they were pressed, so a page busy between them keeps the code whole', () => {
    // The page gets to each key 200 ms after the one before, the keys long since pressed.
    const from = Date.now();
    deliverLate('8906104500014', from, 6, 200);
    expect(scans).toEqual(['8906104500014']);
    const later = Date.now();
    deliverLate('12', later, 6, 200);
    vi.advanceTimersByTime(200);
    [...'3456'].forEach((key, i) => press(key, document.body, {}, later + 200 + i * 6));
    press('Enter', document.body, {}, later + 230);
    expect(scans).toEqual(['8906104500014', '3456']);
  });

  it('keeps a fast code whole when the window delivers its keys hundreds of milliseconds apart', () => {
    // Pressed 2 ms apart, delivered 250 ms apart: the lone-key wait runs out inside the first code
    // (nothing yet says the window is late), but the code still reaches the scan whole.
    deliverLate('8906104500014', Date.now(), 2, 250);
    expect(scans).toEqual(['8906104500014']);
    // From then on a lone key waits as long as the window is late, and no key of a code leaks.
    vi.advanceTimersByTime(2000);
    reached.length = 0;
    deliverLate('8906104500052', Date.now(), 2, 250);
    vi.advanceTimersByTime(2000);
    expect(scans).toEqual(['8906104500014', '8906104500052']);
    expect(reached).toEqual([]);
  });

  it.each([
    ['delivered as typed', 0],
    ['delivered late and bunched together', 400],
  ])('hands on each key of a person typing slowly (%s), in order', (_, lateMs) => {
    const from = Date.now();
    vi.advanceTimersByTime(lateMs);
    if (lateMs === 0) {
      press('1', document.body, {}, from);
      vi.advanceTimersByTime(150);
      press('2', document.body, {}, from + 150);
    } else {
      press('1', document.body, {}, from);
      press('2', document.body, {}, from + 150);
    }
    vi.advanceTimersByTime(2000);
    expect(reached).toEqual(['1', '2']);
    expect(scans).toEqual([]);
  });

  it('waits for a late second key as long as the key itself was late, up to a second', () => {
    const from = Date.now();
    vi.advanceTimersByTime(300);
    press('8', document.body, {}, from);
    vi.advanceTimersByTime(300);
    expect(reached).toEqual([]);
    press('9', document.body, {}, from + 2);
    [...'06104500014'].forEach((key, i) => press(key, document.body, {}, from + 4 + i * 2));
    press('Enter', document.body, {}, from + 30);
    expect(scans).toEqual(['8906104500014']);
    vi.advanceTimersByTime(2000);
    expect(reached).toEqual([]);
  });

  it('starts a new code after a pause longer than 85 ms', () => {
    typeFast('12');
    vi.advanceTimersByTime(100);
    typeFast('3456');
    press('Enter');
    expect(scans).toEqual(['3456']);
  });

  it('ignores fewer than four characters and lets that Enter through', () => {
    typeFast('ABC');
    press('Enter');
    expect(scans).toEqual([]);
    expect(reached).toEqual(['Enter']);
  });

  it.each([
    ['Ctrl held', document.body, { ctrlKey: true }],
    ['Alt held', document.body, { altKey: true }],
    ['a text field', 'name', {}],
    ['a text area', 'note', {}],
    ['the scan box', 'scan', {}],
  ])('lets keys pass with %s', (_, where, init) => {
    const target = typeof where === 'string' ? document.getElementById(where)! : where;
    for (const key of '8906104500014') press(key, target, init);
    press('Enter', target, init);
    expect(scans).toEqual([]);
    expect(reached).toHaveLength(14);
  });

  it('lets function keys and Space on a button pass at once', () => {
    press('F2');
    press(' ', document.getElementById('btn')!);
    expect(reached).toEqual(['F2', ' ']);
  });

  it('hands a lone key on once, 85 ms later, at its target', () => {
    const first = press('1');
    expect(first.defaultPrevented).toBe(true);
    vi.advanceTimersByTime(30);
    release('1');
    vi.advanceTimersByTime(54);
    expect(reached).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(reached).toEqual(['1']);
    vi.advanceTimersByTime(500);
    expect(reached).toEqual(['1']);
    press('?', document.body, { shiftKey: true });
    release('?');
    vi.advanceTimersByTime(85);
    expect(reached).toEqual(['1', '?']);
  });

  it('hands on a key held past the gap when it is let go, and one whose release never comes a second later', () => {
    press('2');
    vi.advanceTimersByTime(120);
    expect(reached).toEqual([]);
    release('2');
    expect(reached).toEqual(['2']);
    press('3');
    vi.advanceTimersByTime(1084);
    expect(reached).toEqual(['2']);
    vi.advanceTimersByTime(1);
    expect(reached).toEqual(['2', '3']);
  });

  it('hands on no key of the first scan after a quiet spell when the window passes its events on 250 ms apart', () => {
    // One event at a time: the first press arrives at once, its release and the next press only
    // after the page and the window have each had their turn on a busy machine.
    vi.advanceTimersByTime(60_000);
    deliverOneEventAtATime('1890610450001', 250);
    vi.advanceTimersByTime(2000);
    expect(scans).toEqual(['1890610450001']);
    expect(reached).toEqual([]);
    // A person's key right after still goes on as soon as it is let go, the gap stretched by the
    // delay the window showed.
    const at = Date.now();
    press('1', document.body, {}, at);
    vi.advanceTimersByTime(100);
    release('1', at + 100);
    expect(reached).toEqual([]);
    vi.advanceTimersByTime(250);
    expect(reached).toEqual(['1']);
  });

  it('hands on nothing of a scan', () => {
    typeFast('8906104500014');
    press('Enter');
    vi.advanceTimersByTime(1000);
    expect(reached).toEqual([]);
    expect(scans).toEqual(['8906104500014']);
  });
});
