'use client';

import { useEffect } from 'react';
import { isDesktopShellRuntime } from '../shell/detection';

/** Display scales at which the pages use their denser layout inside the desktop shell. */
export const DESKTOP_SCALE_MIN = 1.25;
export const DESKTOP_SCALE_MAX = 1.5;

export function isDenseDesktopScale(ratio: number): boolean {
  return ratio >= DESKTOP_SCALE_MIN && ratio <= DESKTOP_SCALE_MAX;
}

/** Marks the page root `data-desktop-scaled="true"` at those scales (and follows a change of display). */
export function DesktopScaleMark() {
  useEffect(() => {
    if (!isDesktopShellRuntime()) return;
    const root = document.documentElement;
    const apply = () => {
      if (isDenseDesktopScale(window.devicePixelRatio)) root.dataset.desktopScaled = 'true';
      else delete root.dataset.desktopScaled;
    };
    apply();
    window.addEventListener('resize', apply);
    return () => {
      window.removeEventListener('resize', apply);
      delete root.dataset.desktopScaled;
    };
  }, []);
  return null;
}
