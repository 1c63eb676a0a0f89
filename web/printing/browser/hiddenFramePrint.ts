import { withBrowserPrintLock } from './browserPrint';

export const HIDDEN_FRAME_PRINT_TIMEOUT_MS = 120_000;
const FRAME_REMOVE_DELAY_MS = 500;
const FOCUS_DELAY_MS = 150;

/** Prints an HTML document (labels, badges) from a hidden frame, through the page's one print queue. */
export function printHtmlInHiddenFrame(html: string, timeoutMs: number = HIDDEN_FRAME_PRINT_TIMEOUT_MS): Promise<void> {
  if (typeof window === 'undefined' || typeof document === 'undefined') {
    return Promise.reject(new Error('Print is only available in the browser'));
  }
  return withBrowserPrintLock(
    () =>
      new Promise<void>((resolve, reject) => {
        const frame = document.createElement('iframe');
        frame.setAttribute('aria-hidden', 'true');
        frame.tabIndex = -1;
        Object.assign(frame.style, {
          position: 'fixed',
          right: '0',
          bottom: '0',
          width: '0',
          height: '0',
          border: '0',
          background: 'transparent',
          pointerEvents: 'none',
        });
        let settled = false;
        const timer = setTimeout(() => settle(new Error('Print timed out')), timeoutMs);
        function settle(error?: unknown) {
          if (settled) return;
          settled = true;
          clearTimeout(timer);
          setTimeout(() => frame.remove(), FRAME_REMOVE_DELAY_MS);
          if (error) reject(error instanceof Error ? error : new Error('Could not open print dialog'));
          else resolve();
        }
        frame.onload = () => {
          const view = frame.contentWindow;
          if (!view) {
            settle(new Error('Print frame unavailable'));
            return;
          }
          view.addEventListener('afterprint', () => settle());
          setTimeout(() => {
            try {
              view.focus();
              view.print();
              // A dialog holds the frame inside print() until it closes; a browser without one
              // (headless Chromium, the desktop shell's web view) returns at once and never fires
              // afterprint. Either way the sheet has gone to the printer by now.
              setTimeout(() => settle(), 0);
            } catch (error) {
              settle(error instanceof Error ? error : new Error('Could not open print dialog'));
            }
          }, FOCUS_DELAY_MS);
        };
        frame.onerror = () => settle(new Error('Could not load print preview'));
        frame.srcdoc = html;
        document.body.appendChild(frame);
      }),
  );
}
