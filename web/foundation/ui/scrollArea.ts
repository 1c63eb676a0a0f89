import type { SyntheticEvent } from 'react';

/** A vertically scrolling area whose scrolling does not carry on to the page behind it. */
export const scrollAreaClassName = 'overflow-y-auto overscroll-contain';

/** Keeps wheel scrolling inside a floating panel (the page behind must not scroll). */
export function stopWheelPropagation(event: SyntheticEvent): void {
  event.stopPropagation();
}

/** A list exactly three held-bill cards high (each card 5.5rem with a 0.5rem gap). */
export const holdHistoryListMaxHeightClass = 'max-h-[17.5rem] overflow-y-auto overscroll-contain';
