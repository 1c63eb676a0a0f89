import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBarcodeWedge } from '.';

let scans: string[];
let reached: string[];
let scanBox: HTMLInputElement;
let dispose: () => void;

function press(key: string, target: EventTarget = document.body, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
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
  const wedge = createBarcodeWedge({ getScanInput: () => scanBox, onScan: (code) => scans.push(code), now: () => Date.now() });
  const page = (event: KeyboardEvent) => reached.push(event.key);
  window.addEventListener('keydown', wedge.onKeyDown, true);
  window.addEventListener('keydown', page);
  dispose = () => {
    window.removeEventListener('keydown', wedge.onKeyDown, true);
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
    dispose();
    const wedge = createBarcodeWedge({ getScanInput: () => scanBox, onScan: (code) => scans.push(code) });
    window.addEventListener('keydown', wedge.onKeyDown, true);
    dispose = () => {
      window.removeEventListener('keydown', wedge.onKeyDown, true);
      wedge.dispose();
    };
    const pressedAt = (key: string, at: number) => {
      const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
      Object.defineProperty(event, 'timeStamp', { value: at });
      document.body.dispatchEvent(event);
      // The page gets to the next key only 200 ms later, with the keys already waiting.
      vi.setSystemTime(Date.now() + 200);
    };
    [...'8906104500014'].forEach((key, i) => pressedAt(key, 1000 + i * 6));
    pressedAt('Enter', 1000 + 13 * 6);
    expect(scans).toEqual(['8906104500014']);
    [...'12'].forEach((key, i) => pressedAt(key, 5000 + i * 6));
    [...'3456'].forEach((key, i) => pressedAt(key, 5200 + i * 6));
    pressedAt('Enter', 5230);
    expect(scans).toEqual(['8906104500014', '3456']);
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
    vi.advanceTimersByTime(84);
    expect(reached).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(reached).toEqual(['1']);
    vi.advanceTimersByTime(500);
    expect(reached).toEqual(['1']);
    press('?', document.body, { shiftKey: true });
    vi.advanceTimersByTime(85);
    expect(reached).toEqual(['1', '?']);
  });

  it('hands on nothing of a scan', () => {
    typeFast('8906104500014');
    press('Enter');
    vi.advanceTimersByTime(1000);
    expect(reached).toEqual([]);
    expect(scans).toEqual(['8906104500014']);
  });
});
