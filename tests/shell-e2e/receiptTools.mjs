// The receipt and label readers of the printing tests (ESC/POS decoder, raster to PNG, zbarimg; the
// TSPL and ZPL decoders) and the bill barcode rule, compiled from the web sources for Node.
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { WEB } from './lib.mjs';

const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');

/** Web sources compiled into one CommonJS file under output/ and loaded. */
async function compiled(name, contents) {
  const { build } = createRequire(path.join(WEB, 'package.json'))('esbuild');
  const out = path.join(OUTPUT, name);
  mkdirSync(OUTPUT, { recursive: true });
  await build({
    stdin: { contents, resolveDir: WEB, loader: 'ts' },
    bundle: true,
    platform: 'node',
    format: 'cjs',
    outfile: out,
    logLevel: 'silent',
  });
  return createRequire(import.meta.url)(out);
}

/** The receipt reader of the printing tests and the bill barcode rule, compiled for Node. */
export function receiptTools() {
  return compiled(
    'receipt-tools.cjs',
    `export { decodeEscPos, rasterToPng, scanWithZbar } from './printing/escpos/decodeEscPos.testkit';
     export { billNumberToBarcodeValue } from './printing/document/receiptTexts';`,
  );
}

/** The label printers' readers (TSPL and ZPL decoders) of the printing tests, compiled for Node. */
export function labelReaders() {
  return compiled('label-readers.cjs', `export * from './printing/labels/decodeLabels.testkit';`);
}
