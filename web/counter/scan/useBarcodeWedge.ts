'use client';

import { useEffect, useRef, type RefObject } from 'react';
import { createBarcodeWedge } from './barcodeWedge';

export interface UseBarcodeWedgeOptions {
  enabled: boolean;
  scanInputRef: RefObject<HTMLElement | null>;
  onScan: (code: string) => void;
}

/** Listens for a keyboard-wedge scanner on the whole window, ahead of every other key handler. */
export function useBarcodeWedge({ enabled, scanInputRef, onScan }: UseBarcodeWedgeOptions): void {
  const latest = useRef(onScan);
  useEffect(() => {
    latest.current = onScan;
  });
  useEffect(() => {
    if (!enabled) return undefined;
    const wedge = createBarcodeWedge({ getScanInput: () => scanInputRef.current, onScan: (code) => latest.current(code) });
    window.addEventListener('keydown', wedge.onKeyDown, true);
    window.addEventListener('keyup', wedge.onKeyUp, true);
    return () => {
      window.removeEventListener('keydown', wedge.onKeyDown, true);
      window.removeEventListener('keyup', wedge.onKeyUp, true);
      wedge.dispose();
    };
  }, [enabled, scanInputRef]);
}

/** Focuses the scan box without scrolling, once the current task (a click, a render) is done. */
export function refocusScanInput(ref: RefObject<HTMLElement | null>): void {
  setTimeout(() => ref.current?.focus({ preventScroll: true }), 0);
}
