// The receipt reader of the printing tests (ESC/POS decoder, raster to PNG, zbarimg) and the bill
// barcode rule, compiled from the web sources for Node.
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WEB } from './lib.mjs';

const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');

/** The receipt reader of the printing tests and the bill barcode rule, compiled for Node. */
export async function receiptTools() {
  const { build } = createRequire(path.join(WEB, 'package.json'))('esbuild');
  const out = path.join(OUTPUT, 'receipt-tools.cjs');
  mkdirSync(OUTPUT, { recursive: true });
  await build({
    stdin: {
      contents: `export { decodeEscPos, rasterToPng, scanWithZbar } from './printing/escpos/decodeEscPos.testkit';
                 export { billNumberToBarcodeValue } from './printing/document/receiptTexts';`,
      resolveDir: WEB,
      loader: 'ts',
    },
    bundle: true,
    platform: 'node',
    format: 'cjs',
    outfile: out,
    logLevel: 'silent',
  });
  return createRequire(import.meta.url)(out);
}

