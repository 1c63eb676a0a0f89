import { lookupBarcodeIndex, looksLikeBarcode, normalizeScanInput, type BarcodeIndex } from './scanText';

export const NO_PRODUCT_FOR_BARCODE = 'No product for this barcode';

export type CounterScanOutcome<T> =
  | { kind: 'ignored' }
  | { kind: 'blocked'; message: string }
  | { kind: 'found'; item: T; code: string }
  | { kind: 'picker'; query: string }
  | { kind: 'miss'; message: string };

export interface CounterScanInput<T> {
  text: string;
  index: BarcodeIndex<T>;
  /** False when the shop has no inventory module: nothing can be scanned. */
  inventoryEnabled: boolean;
  /** The branch warning when billing has no single branch, else null. */
  branchMessage: string | null;
  /** The cloud's look-up of one code; rejects with the server's message or none. */
  lookup: (code: string) => Promise<T | null>;
}

function messageOf(error: unknown): string | null {
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return null;
}

/**
 * What one scan does: the local index first, the cloud for a barcode-like code it does not
 * know, and the variant picker for text that reads as a product name.
 */
export async function resolveCounterScan<T>(input: CounterScanInput<T>): Promise<CounterScanOutcome<T>> {
  const code = normalizeScanInput(input.text);
  if (code === '' || !input.inventoryEnabled) return { kind: 'ignored' };
  if (input.branchMessage) return { kind: 'blocked', message: input.branchMessage };
  const local = lookupBarcodeIndex(input.index, code);
  if (local !== undefined) return { kind: 'found', item: local, code };
  const barcodeLike = looksLikeBarcode(code);
  if (barcodeLike) {
    try {
      const remote = await input.lookup(code);
      if (remote) return { kind: 'found', item: remote, code };
    } catch (error) {
      return { kind: 'miss', message: messageOf(error) ?? NO_PRODUCT_FOR_BARCODE };
    }
    return { kind: 'miss', message: NO_PRODUCT_FOR_BARCODE };
  }
  return { kind: 'picker', query: code };
}
