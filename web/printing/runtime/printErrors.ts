/**
 * The failures of printing as the pages show them: `PrintError` for a whole job, with a code
 * that tells the caller what to offer next, and `DirectPrintError` for a transport.
 */

/**
 * preview_not_found: the bill preview is gone, refresh the page;
 * no_transport: neither the desktop app nor Print Bridge can print here, use the dialog;
 * no_printer: choose a printer in the printer settings;
 * send_failed: the printer did not take the bytes, check it and try again;
 * render_failed: the job could not be laid out or is not allowed, nothing was sent.
 */
export type PrintErrorCode = 'preview_not_found' | 'no_transport' | 'no_printer' | 'send_failed' | 'render_failed';

export class PrintError extends Error {
  readonly code: PrintErrorCode;
  readonly userMessage: string;
  override readonly cause: unknown;

  constructor(code: PrintErrorCode, userMessage: string, cause?: unknown) {
    super(userMessage);
    this.name = 'PrintError';
    this.code = code;
    this.userMessage = userMessage;
    this.cause = cause;
  }
}

export const PRINT_FAILED_FALLBACK_MESSAGE = 'Printing failed. Try again or check printer setup.';

function messageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'string' && error) return error;
  return PRINT_FAILED_FALLBACK_MESSAGE;
}

/** Any failure as a `PrintError`, its code read from the message when it has none. */
export function mapUnknownPrintError(error: unknown): PrintError {
  if (error instanceof PrintError) return error;
  const message = messageOf(error);
  const lower = message.toLowerCase();
  let code: PrintErrorCode = 'send_failed';
  if (lower.includes('preview not found')) code = 'preview_not_found';
  else if (lower.includes('bridge') || lower.includes('transport') || lower.includes('not available')) code = 'no_transport';
  else if (lower.includes('printer') || lower.includes('spooler')) code = 'no_printer';
  return new PrintError(code, message, error);
}

export type DirectPrintErrorCode = 'no_shell' | 'no_printer' | 'no_android_print' | 'no_bridge';

export const DIRECT_PRINT_MESSAGES = {
  desktopUnavailable: 'Desktop print is not available.',
  shellWithoutPrinting: 'Direct printing is not available in this Kalvendrix build. Reinstall the latest Windows app.',
  pdfUnavailable: 'Silent PDF print is not available.',
  spoolerWithoutPrinter: 'Select a printer in Settings → Printers.',
  noDefaultPrinter: 'Select a printer in Shop → Invoice settings → Direct printers (receipt or label).',
  bluetooth: 'Bluetooth printing is not available on this device.',
  noBridge: 'Print Bridge is not connected. Open Shop → Invoice settings → Direct printers and complete setup on this PC.',
} as const;

export class DirectPrintError extends Error {
  readonly code: DirectPrintErrorCode;

  constructor(code: DirectPrintErrorCode, message: string) {
    super(message);
    this.name = 'DirectPrintError';
    this.code = code;
  }
}

/** The text to show for a failed direct print. */
export function directPrintUserMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'string' && error) return error;
  return 'Direct print failed.';
}
