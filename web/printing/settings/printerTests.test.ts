// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { parseDirectPrinterConfig } from '../config/directPrinterConfig';
import { decodeCardForms, decodeTspl, decodeZpl } from '../labels/decodeLabels.testkit';
import { resetDesktopPrinterCache } from '../runtime/desktopPrint';
import { base64Bytes, installFakeShell, removeFakeShell } from '../runtime/fakeShell.testkit';
import { registerPrintBridgeClient } from '../runtime/printBridgePort';
import { resetDefaultPrinterCache } from '../runtime/transport';
import { runPrinterTest } from './printerTests';

const config = (label: Record<string, unknown>) => parseDirectPrinterConfig({ receipt: {}, label });

beforeEach(() => {
  resetDesktopPrinterCache();
  resetDefaultPrinterCache();
  registerPrintBridgeClient(null);
});
afterEach(() => removeFakeShell());

describe('printer tests on the Direct printers card', () => {
  it.each([
    ['TSPL', (bytes: Uint8Array) => decodeTspl(bytes)[0]!.texts.map((t) => t.text)],
    ['ZPL', (bytes: Uint8Array) => decodeZpl(bytes)[0]!.fields.map((f) => f.data)],
  ])('sends the %s test label to this PC\'s label printer', async (language, read) => {
    const shell = installFakeShell();
    const outcome = await runPrinterTest('label', { config: config({ language }), ids: { label: 'Labels' }, shopName: 'Sharma Stores' });
    expect(outcome).toEqual({ ok: true, title: 'Test label sent' });
    const job = shell.calls.find((c) => c.command === 'print_raw_spooler')!;
    expect(job.args.printerName).toBe('Labels');
    expect(read(Uint8Array.from(base64Bytes(job.args.dataBase64)))).toEqual(['Sharma Stores', 'Test Product', 'Rs.99', 'Code: 8901030865123', ...(language === 'ZPL' ? ['8901030865123'] : [])]);
  });

  it('sends the test badge to the card printer only', async () => {
    const shell = installFakeShell();
    expect(await runPrinterTest('card', { config: config({}), ids: { label: 'Labels' }, shopName: 'Sharma Stores' })).toEqual({
      ok: false,
      title: 'Card printer not selected',
      description: 'Choose a Fargo or PVC card printer below.',
    });
    expect(shell.commands()).not.toContain('print_raw_spooler');
    await runPrinterTest('card', { config: config({}), ids: { card: 'Cards' }, shopName: 'Sharma Stores' });
    const job = shell.calls.find((c) => c.command === 'print_raw_spooler')!;
    expect(job.args.printerName).toBe('Cards');
    expect(decodeCardForms(Uint8Array.from(base64Bytes(job.args.dataBase64)))[0]!.texts.map((t) => t.text)).toEqual(['Sharma Stores', 'Test Staff', 'Cashier']);
  });

  it('reports the failure text, and asks for the bridge outside the shell', async () => {
    installFakeShell({
      print_raw_spooler: () => {
        throw new Error('Printer "Labels" is offline');
      },
    });
    expect(await runPrinterTest('label', { config: config({}), ids: { label: 'Labels' }, shopName: '' })).toMatchObject({
      ok: false,
      title: 'Test label failed',
      description: expect.stringContaining('offline'),
    });
    removeFakeShell();
    resetDesktopPrinterCache();
    expect(await runPrinterTest('receipt', { config: config({}), ids: {}, shopName: '' })).toEqual({
      ok: false,
      title: 'Print bridge not connected',
      description: 'Run Print Bridge on this PC, click Connect, then try again.',
    });
  });
});
