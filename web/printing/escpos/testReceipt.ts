/** The text-mode test receipt sent from the printer settings. */
import { asciiSafe } from './asciiSafe';
import { EscPosBuilder } from './byteBuilder';
import { prependEscPosPaperSetup } from './encodeRaster';
import { columnsForPaper, type ThermalPaper } from './paper';

/** A label at the left and a value at the right of one line of `width` characters. */
export function receiptRow(left: string, right: string, width: number): string {
  const l = asciiSafe(left);
  const r = asciiSafe(right);
  const spaces = width - l.length - r.length;
  if (spaces >= 1) return l + ' '.repeat(spaces) + r;
  if (spaces === 0) return l + r;
  return `${l.slice(0, Math.max(1, width - r.length - 1))} ${r}`.slice(0, width);
}

const FALLBACK_SHOP_NAME = 'Dravelle Shop';

export function buildEscPosTestReceipt(thermalPaper: ThermalPaper | string, shopName: string | null | undefined): Uint8Array {
  const columns = columnsForPaper(thermalPaper);
  const name = asciiSafe(shopName, columns) || FALLBACK_SHOP_NAME;
  const rule = '-'.repeat(columns);
  const out = new EscPosBuilder()
    .initialise()
    .align('center')
    .bold(true)
    .line(name)
    .bold(false)
    .line('TEST RECEIPT')
    .align('left')
    .line(rule)
    .line(receiptRow('Item A', 'Rs.10.00', columns))
    .line(receiptRow('Item B', 'Rs.25.00', columns))
    .line(rule)
    .bold(true)
    .line(receiptRow('TOTAL', 'Rs.35.00', columns))
    .bold(false)
    .emptyLine()
    .partialCut()
    .lineEnd();
  return prependEscPosPaperSetup(out.build(), thermalPaper);
}
