// The print runtime with the receipt document, preview and canvas receipt bundled for a page,
// so the browser suite prints a bill with the real code through the real shell's commands.
import { bundleForPage, WEB_DIR } from './harness/pageBundle';

export const PRINTING_GLOBAL = '__kxPrintingUnderTest';

const ENTRY = `
export { printShopInvoice } from './printing';
export { buildDraftInvoice } from './counter/invoice';
export { resolveShopInvoiceTemplate } from './counter/settings';
`;

export function bundlePrinting(): Promise<string> {
  return bundleForPage({ entry: ENTRY, resolveDir: WEB_DIR, loader: 'tsx', globalName: PRINTING_GLOBAL, what: 'printing' });
}
