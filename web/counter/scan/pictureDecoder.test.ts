import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import sharp from 'sharp';
import { describe, expect, it } from 'vitest';
import { decodeBarcodePixels } from './pictureDecoder';

// Drawn by fixtures/make-fixtures.sh.
async function pixelsOf(name: string) {
  const { data, info } = await sharp(readFileSync(join(__dirname, 'fixtures', name)))
    .extend({ top: 20, bottom: 20, left: 20, right: 20, background: '#ffffff' })
    .ensureAlpha()
    .raw()
    .toBuffer({ resolveWithObject: true });
  return { data: new Uint8Array(data), width: info.width, height: info.height };
}

describe('codes read from a picture', () => {
  it.each([
    ['ean13.png', '8906104500014'],
    ['ean8.png', '89061046'],
    ['code128.png', 'KT8906104500328'],
    ['qr.png', '8906104500304'],
    ['upca.png', '036000291452'],
  ])('%s → %s', async (file, code) => {
    const found = decodeBarcodePixels(await pixelsOf(file));
    // A UPC-A code may come back in its thirteen-digit EAN form.
    expect(found === code || found === `0${code}`).toBe(true);
  });

  it('finds nothing on a blank picture', () => {
    const width = 200;
    const height = 100;
    expect(decodeBarcodePixels({ data: new Uint8Array(width * height * 4).fill(255), width, height })).toBeNull();
    expect(decodeBarcodePixels({ data: new Uint8Array(0), width: 0, height: 0 })).toBeNull();
  });
});
