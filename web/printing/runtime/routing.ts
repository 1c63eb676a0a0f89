/** Where a job goes, as plain decisions the runtime and its tests share. */

export type PrintModeSetting = 'auto' | 'direct' | 'browser';

export interface RouteFacts {
  /** Desktop printing works, or outside the shell the Print Bridge answers. */
  transportOk: boolean;
  /** The page runs inside the desktop shell. */
  inShell: boolean;
}

export type ReceiptRoute = 'a4_pdf_silent' | 'no_transport' | 'browser' | 'thermal';

/** The receipt's road: silent PDF for A4 in the shell, browser print, or the thermal stream. */
export function resolveReceiptRoute(
  { mode, paperSize, pdfOk }: { mode: PrintModeSetting | string | undefined; paperSize: string; pdfOk: boolean },
  { transportOk, inShell }: RouteFacts,
): ReceiptRoute {
  const direct = mode !== 'browser' && transportOk;
  if (paperSize === 'A4' && inShell && pdfOk && direct) return 'a4_pdf_silent';
  if (mode === 'direct' && !transportOk && !inShell) return 'no_transport';
  if ((paperSize !== '58mm' && paperSize !== '80mm') || !direct) return 'browser';
  return 'thermal';
}

/** Labels print through the browser sheet unless a direct road exists. */
export function resolveLabelPrintRouting(
  mode: PrintModeSetting | string | undefined,
  { transportOk, inShell, configured }: RouteFacts & { configured: boolean },
): 'browser' | 'direct' {
  if (mode === 'browser') return 'browser';
  if (mode === 'direct' && !transportOk && !inShell) return 'browser';
  if (!transportOk && !inShell && !configured) return 'browser';
  return 'direct';
}
