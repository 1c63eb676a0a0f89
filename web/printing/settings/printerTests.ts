/**
 * The test prints of the Direct printers card: a test receipt, label or badge sent once to the
 * printer as it stands on the card, so a setting can be tried before it is saved.
 */
import { isDesktopShellRuntime } from '@/foundation/shell';
import type { DirectPrinterConfig } from '../config/directPrinterConfig';
import type { DevicePrinterIds } from '../config/devicePrinterStorage';
import { buildEscPosTestReceipt } from '../escpos/testReceipt';
import { buildTestCardDocument, fargoDocumentToBytes } from '../labels/cardDocument';
import { buildTsplTestLabel } from '../labels/tspl';
import { buildZplTestLabel, zplToBytes } from '../labels/zpl';
import { canUseDesktopPrint } from '../runtime/desktopPrint';
import { dispatchRawPrint, type RawPrintProfile } from '../runtime/dispatch';
import { isPrintBridgeConnected } from '../runtime/printBridgePort';
import { registerStandardPrintBridge } from '../bridge/printBridgeClient';

registerStandardPrintBridge();

export type PrinterTestKind = 'receipt' | 'label' | 'card';

export interface PrinterTestOutcome {
  ok: boolean;
  title: string;
  description?: string;
}

const TEXTS: Record<PrinterTestKind, { sent: string; failed: string; hint: string }> = {
  receipt: { sent: 'Test receipt sent', failed: 'Test receipt failed', hint: 'Check printer settings' },
  label: { sent: 'Test label sent', failed: 'Test label failed', hint: 'Check label printer' },
  card: { sent: 'Test card sent', failed: 'Test card failed', hint: 'Check card printer' },
};

/** Whether a test can reach any printer: desktop printing, or outside the shell the bridge. */
async function readyProblem(): Promise<PrinterTestOutcome | null> {
  if (await canUseDesktopPrint()) return null;
  if (isDesktopShellRuntime()) {
    return { ok: false, title: 'Setup required', description: 'Complete Windows app or Print Bridge setup above, then click Refresh.' };
  }
  if (!(await isPrintBridgeConnected(true))) {
    return { ok: false, title: 'Print bridge not connected', description: 'Run Print Bridge on this PC, click Connect, then try again.' };
  }
  return null;
}

function profileFor(kind: PrinterTestKind, config: DirectPrinterConfig, ids: DevicePrinterIds): RawPrintProfile {
  const side = kind === 'receipt' ? config.receipt : config.label;
  const printerName = kind === 'receipt' ? (ids.receipt ?? side.printerName) : kind === 'label' ? (ids.label ?? side.printerName) : ids.card;
  return {
    kind,
    mode: side.mode,
    connection: side.connection,
    printerName,
    host: side.connection === 'network' ? side.host : undefined,
    port: side.port,
    language: kind === 'label' ? config.label.language : undefined,
  };
}

function testBytes(kind: PrinterTestKind, config: DirectPrinterConfig, shopName: string): Uint8Array {
  if (kind === 'receipt') return buildEscPosTestReceipt(config.receipt.receiptPaperWidth === '58mm' ? '58mm' : '80mm', shopName);
  if (kind === 'label') return zplToBytes(config.label.language === 'ZPL' ? buildZplTestLabel(shopName) : buildTsplTestLabel(shopName));
  return fargoDocumentToBytes(buildTestCardDocument(shopName));
}

export async function runPrinterTest(
  kind: PrinterTestKind,
  { config, ids, shopName }: { config: DirectPrinterConfig; ids: DevicePrinterIds; shopName: string },
): Promise<PrinterTestOutcome> {
  if (kind === 'card' && !ids.card?.trim()) {
    return { ok: false, title: 'Card printer not selected', description: 'Choose a Fargo or PVC card printer below.' };
  }
  const problem = await readyProblem();
  if (problem) return problem;
  const texts = TEXTS[kind];
  try {
    // A card form goes out as label bytes: raw, on the card printer's own queue.
    await dispatchRawPrint(profileFor(kind, config, ids), testBytes(kind, config, shopName), kind === 'receipt' ? 'receipt' : 'label');
    return { ok: true, title: texts.sent };
  } catch (error) {
    return { ok: false, title: texts.failed, description: error instanceof Error && error.message ? error.message : texts.hint };
  }
}
