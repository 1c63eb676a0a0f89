'use client';

import type { ReactNode } from 'react';
import { CameraScanButton } from '@/counter/scan';

const NO_SCAN_INPUT = { current: null };

/** The counter's picture scanner, for the label dialogs' quick add. */
export function labelCameraScanner(onCode: (code: string) => void): ReactNode {
  return <CameraScanButton scanInputRef={NO_SCAN_INPUT} onCode={onCode} />;
}
