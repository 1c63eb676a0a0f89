// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShopInvoice } from '@/counter/invoice';
import { base64Bytes, installFakeShell, removeFakeShell } from './fakeShell.testkit';
import { listDesktopPrinters, resetDesktopPrinterCache } from './desktopPrint';
import { dispatchRawPrintCopies } from './dispatch';
import { DirectPrintError, PrintError, directPrintUserMessage, mapUnknownPrintError } from './printErrors';
import { registerPrintBridgeClient, type PrintBridgeClient } from './printBridgePort';
import { PRINTER_IP_MESSAGE as PRINTER_IP_REQUIRED_MESSAGE } from '../config';
import { buildReceiptPrintKey, resetPrintGuard, withPrintGuard } from './printGuard';
import { printJobQueue } from './printJobQueue';
import type { ReceiptPrintJob } from './printJob';
import { PrintRuntime, setDefaultPrintRuntimeServices, type PrintRuntimeServices, type RuntimePrinterSettings } from './PrintRuntime';
import { resolveLabelPrintRouting, resolveReceiptRoute } from './routing';
import { printReceiptRaw, resetDefaultPrinterCache } from './transport';
import { printShopInvoice } from './printShopInvoice';

const BYTES = Uint8Array.of(27, 64, 10, 13);

beforeEach(() => {
  resetDesktopPrinterCache();
  resetDefaultPrinterCache();
  resetPrintGuard();
  registerPrintBridgeClient(null);
});

afterEach(() => {
  removeFakeShell();
  vi.useRealTimers();
});

describe('routing', () => {
  it.each([
    // mode, paper, transport, shell, pdf -> route
    ['auto', '80mm', false, false, false, 'browser'],
    ['direct', '80mm', false, false, false, 'no_transport'],
    ['direct', 'A4', false, false, false, 'no_transport'],
    ['auto', '80mm', true, false, false, 'thermal'],
    ['auto', '58mm', true, true, true, 'thermal'],
    ['browser', '80mm', true, true, true, 'browser'],
    ['auto', 'A4', true, true, true, 'a4_pdf_silent'],
    ['browser', 'A4', true, true, true, 'browser'],
    ['auto', 'A4', true, false, false, 'browser'],
    ['auto', 'A4_HALF', true, true, true, 'browser'],
    ['direct', '80mm', false, true, true, 'browser'],
  ] as const)('receipt mode %s on %s, transport %s, shell %s, pdf %s -> %s', (mode, paperSize, transportOk, inShell, pdfOk, route) => {
    expect(resolveReceiptRoute({ mode, paperSize, pdfOk }, { transportOk, inShell })).toBe(route);
  });

  it.each([
    ['browser', true, true, true, 'browser'],
    ['direct', false, false, true, 'browser'],
    ['auto', false, false, false, 'browser'],
    ['auto', false, false, true, 'direct'],
    ['auto', false, true, false, 'direct'],
    ['auto', true, false, false, 'direct'],
    ['direct', true, false, false, 'direct'],
  ] as const)('label mode %s, transport %s, shell %s, configured %s -> %s', (mode, transportOk, inShell, configured, route) => {
    expect(resolveLabelPrintRouting(mode, { transportOk, inShell, configured })).toBe(route);
  });
});

describe('transport through the shell', () => {
  it('sends a receipt with three copies as three identical spooler jobs to one printer', async () => {
    const shell = installFakeShell();
    await dispatchRawPrintCopies({ printerName: ' POS-80 ' }, BYTES, 3, 'receipt');
    const jobs = shell.calls.filter((c) => c.command === 'print_raw_spooler');
    expect(jobs).toHaveLength(3);
    for (const job of jobs) {
      expect(job.args.printerName).toBe('POS-80');
      expect(base64Bytes(job.args.dataBase64)).toEqual(Array.from(BYTES));
    }
  });

  it.each([
    { host: '192.168.1.100', port: undefined, sent: { host: '192.168.1.100', port: 9100 } },
    { host: ' 10.0.0.7 ', port: 9101, sent: { host: '10.0.0.7', port: 9101 } },
    { host: '::1', port: 9100, sent: { host: '[::1]', port: 9100 } },
    { host: '[fe80::1]', port: 9100, sent: { host: '[fe80::1]', port: 9100 } },
  ])('sends a Windows-connection profile with host $host over print_raw_tcp', async ({ host, port, sent }) => {
    const shell = installFakeShell();
    await printReceiptRaw({ connection: 'windows_spooler', printerName: 'POS-80', host, port }, BYTES);
    const tcp = shell.calls.find((c) => c.command === 'print_raw_tcp');
    expect(tcp?.args).toMatchObject(sent);
    expect(shell.commands()).not.toContain('print_raw_spooler');
  });

  it.each(['printer.local', '192.168.1', '300.1.1.1', 'fe80::zz'])('refuses the stored host %s before any print command', async (host) => {
    const shell = installFakeShell();
    await expect(printReceiptRaw({ connection: 'network', host }, BYTES)).rejects.toMatchObject({
      code: 'no_printer',
      message: PRINTER_IP_REQUIRED_MESSAGE,
    });
    expect(shell.commands().filter((c) => c.startsWith('print_'))).toEqual([]);
  });

  it('looks up the default printer once a minute when none is chosen', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ list_printers: () => [{ name: 'A', is_default: false }, { name: ' B ', is_default: true }] });
    await printReceiptRaw({}, BYTES);
    await printReceiptRaw({}, BYTES);
    expect(shell.calls.filter((c) => c.command === 'print_raw_spooler').map((c) => c.args.printerName)).toEqual(['B', 'B']);
    expect(shell.commands().filter((c) => c === 'list_printers')).toHaveLength(1);
    vi.advanceTimersByTime(60_000);
    await printReceiptRaw({}, BYTES);
    expect(shell.commands().filter((c) => c === 'list_printers')).toHaveLength(2);
  });

  it.each([
    { name: 'no default printer', answers: { list_printers: () => [{ name: 'A', is_default: false }] }, settings: {}, code: 'no_printer', message: 'Select a printer in Shop → Invoice settings → Direct printers (receipt or label).' },
    { name: 'bluetooth on a PC', answers: {}, settings: { connection: 'bluetooth', printerName: 'BT' }, code: 'no_android_print', message: 'Bluetooth printing is not available on this device.' },
  ])('fails with $name', async ({ answers, settings, code, message }) => {
    const shell = installFakeShell(answers);
    const error = await printReceiptRaw(settings, BYTES).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DirectPrintError);
    expect(error).toMatchObject({ code, message });
    expect(shell.commands().filter((c) => c.startsWith('print_'))).toEqual([]);
  });

  it('passes the shell refusal on as the failure', async () => {
    installFakeShell({ print_raw_tcp: () => Promise.reject('TCP connect failed: Connection refused') });
    await expect(printReceiptRaw({ host: '127.0.0.1', port: 1 }, BYTES)).rejects.toThrow('TCP connect failed: Connection refused');
  });

  it('shares one printer-list request between concurrent callers', async () => {
    let release: (value: unknown) => void = () => undefined;
    const shell = installFakeShell({ list_printers: () => new Promise((resolve) => (release = resolve)) });
    const both = Promise.all([listDesktopPrinters(), listDesktopPrinters()]);
    await vi.waitFor(() => expect(shell.calls).toHaveLength(1));
    release([{ name: 'X', is_default: true }]);
    expect(await both).toEqual([[{ name: 'X', is_default: true }], [{ name: 'X', is_default: true }]]);
    expect(shell.calls).toHaveLength(1);
  });
});

describe('transport outside the shell', () => {
  it('fails with the bridge sentence when no Print Bridge answers', async () => {
    await expect(printReceiptRaw({ printerName: 'POS' }, BYTES)).rejects.toMatchObject({
      code: 'no_bridge',
      message: 'Print Bridge is not connected. Open Shop → Invoice settings → Direct printers and complete setup on this PC.',
    });
  });

  it('hands the job to a connected bridge, with its default printer', async () => {
    const printRaw = vi.fn(async () => undefined);
    const bridge: PrintBridgeClient = {
      isConnected: async () => true,
      listPrinters: async () => [{ name: 'A', is_default: false }, { name: 'B', is_default: true }],
      printRaw,
    };
    registerPrintBridgeClient(bridge);
    await printReceiptRaw({}, BYTES);
    expect(printRaw).toHaveBeenCalledWith({ printerName: 'B', host: null, port: 9100, dataBase64: 'G0AKDQ==' });
  });
});

describe('bill print guard', () => {
  it('skips the same bill within 4 s of its print, and runs it again at 4,000 ms', async () => {
    vi.useFakeTimers();
    const key = buildReceiptPrintKey({ billNumber: 'INV/25-26/000018', totalPaise: '11800', scope: 'tax' });
    expect(key).toBe('tax:INV/25-26/000018:11800:original');
    expect(await withPrintGuard(key, async () => 1)).toEqual({ status: 'ran', value: 1 });
    vi.advanceTimersByTime(3_999);
    expect(await withPrintGuard(key, async () => 2)).toEqual({ status: 'skipped', reason: 'dedupe' });
    expect(await withPrintGuard(key, async () => 3, { bypassDedupe: true })).toEqual({ status: 'ran', value: 3 });
    vi.advanceTimersByTime(4_000);
    expect(await withPrintGuard(key, async () => 4)).toEqual({ status: 'ran', value: 4 });
  });

  it('skips a bill that is printing now, and keeps duplicate copies and changed totals apart', async () => {
    const key = buildReceiptPrintKey({ billNumber: ' B-1 ', totalPaise: 500 });
    let finish: () => void = () => undefined;
    const first = withPrintGuard(key, () => new Promise<string>((resolve) => (finish = () => resolve('done'))));
    expect(await withPrintGuard(key, async () => 'again')).toEqual({ status: 'skipped', reason: 'in_flight' });
    const duplicate = buildReceiptPrintKey({ billNumber: 'B-1', totalPaise: 500, duplicateCopy: true });
    expect(duplicate).toBe('receipt:B-1:500:duplicate');
    expect(await withPrintGuard(duplicate, async () => 'copy')).toEqual({ status: 'ran', value: 'copy' });
    expect(await withPrintGuard(buildReceiptPrintKey({ billNumber: 'B-1', totalPaise: 600 }), async () => 'changed')).toMatchObject({ status: 'ran' });
    finish();
    expect(await first).toEqual({ status: 'ran', value: 'done' });
    expect(buildReceiptPrintKey({})).toBe('receipt:draft:0:original');
  });

  it('lets a bill print again at once after a failed print', async () => {
    const key = buildReceiptPrintKey({ billNumber: 'B-2', totalPaise: 1 });
    await expect(withPrintGuard(key, async () => Promise.reject(new Error('paper out')))).rejects.toThrow('paper out');
    expect(await withPrintGuard(key, async () => 'ok')).toEqual({ status: 'ran', value: 'ok' });
  });
});

describe('print queue', () => {
  it('runs one printer\'s tasks in order, a failed task never blocking the next', async () => {
    const log: string[] = [];
    const step = (name: string, fail = false) => async () => {
      log.push(`${name}:start`);
      await new Promise((resolve) => setTimeout(resolve, 5));
      log.push(`${name}:end`);
      if (fail) throw new Error(`${name} failed`);
      return name;
    };
    const key = printJobQueue.profileKey('receipt', 'POS', '');
    expect(key).toBe('receipt:POS:');
    const a = printJobQueue.enqueue(key, step('a', true));
    const b = printJobQueue.enqueue(key, step('b'));
    const other = printJobQueue.enqueue(printJobQueue.profileKey('label', null, '10.0.0.9'), step('x'));
    await expect(a).rejects.toThrow('a failed');
    expect(await b).toBe('b');
    expect(await other).toBe('x');
    expect(log.indexOf('b:start')).toBeGreaterThan(log.indexOf('a:end'));
    expect(log.indexOf('x:start')).toBeLessThan(log.indexOf('a:end'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(printJobQueue.activeKeys()).toBe(0);
  });
});

describe('errors', () => {
  it.each([
    ['Invoice preview not found — refresh the page and try again', 'preview_not_found'],
    ['Print Bridge is not connected.', 'no_transport'],
    ['Silent PDF print is not available.', 'no_transport'],
    ['Could not open printer "X" (1801)', 'no_printer'],
    ['StartDocPrinter failed on the spooler', 'no_printer'],
    ['TCP connect failed: Connection refused', 'send_failed'],
    // the fallback text itself names the printer
    ['', 'no_printer'],
  ])('"%s" -> %s', (message, code) => {
    const mapped = mapUnknownPrintError(new Error(message));
    expect(mapped.code).toBe(code);
    expect(mapped.userMessage).toBe(message || 'Printing failed. Try again or check printer setup.');
  });

  it('keeps a PrintError and gives direct failures their own text', () => {
    const error = new PrintError('render_failed', 'x');
    expect(mapUnknownPrintError(error)).toBe(error);
    expect(directPrintUserMessage(new DirectPrintError('no_bridge', 'Bridge down'))).toBe('Bridge down');
    expect(directPrintUserMessage(undefined)).toBe('Direct print failed.');
  });
});

function fakeServices(overrides: Partial<PrintRuntimeServices> = {}, settings: Partial<RuntimePrinterSettings['receipt']> = {}) {
  const calls: string[] = [];
  const services: PrintRuntimeServices = {
    resolveDirectPrinterConfig: () => ({ receipt: { mode: 'auto', autoCut: true, ...settings }, label: { mode: 'auto' } }),
    resolveProfile: (kind) => ({ kind, mode: 'auto', connection: 'windows_spooler', printerName: kind === 'card' ? '' : 'POS-80', port: 9100 }),
    isLabelDirectConfigured: () => true,
    isCardPrintEnabled: () => true,
    resolveNativePaymentQrEnabled: () => false,
    renderPreviewReceipt: async () => {
      calls.push('preview');
      return Uint8Array.of(1);
    },
    renderCanvasReceipt: async () => {
      calls.push('canvas');
      return Uint8Array.of(2);
    },
    resetCaptureMount: () => calls.push('reset'),
    printReceiptViaBrowser: async () => {
      calls.push('browser');
    },
    buildReceiptDocument: ({ paperSize }) => {
      calls.push(`document:${paperSize}`);
      return { layout: { paper: paperSize }, barcode: { value: '102526000018' } };
    },
    printInvoiceViaBrowser: async (_input, { onComplete }) => {
      calls.push('browser-invoice');
      onComplete?.();
    },
    buildInvoicePdf: async () => {
      calls.push('pdf');
      return Uint8Array.of(37, 80, 68, 70);
    },
    ...overrides,
  };
  return { services, calls };
}

function receiptJob(paperSize: string, extra: Partial<ReceiptPrintJob> = {}): ReceiptPrintJob {
  return {
    kind: 'receipt',
    document: { layout: { paper: paperSize }, barcode: { value: '102526000018' } },
    invoice: { billNumber: 'INV/25-26/000018' } as ShopInvoice,
    template: {},
    paperSize,
    ...extra,
  };
}

describe('print runtime', () => {
  it('prints an A4 bill in the shell as one PDF sent once per copy', async () => {
    const shell = installFakeShell();
    const { services, calls } = fakeServices();
    const result = await new PrintRuntime({}, services).print(receiptJob('A4', { copies: 2 }));
    expect(result).toEqual({ ok: true, channel: 'direct', copies: 2, renderer: 'a4_pdf_silent' });
    const jobs = shell.calls.filter((c) => c.command === 'print_pdf_silent');
    expect(jobs.map((j) => j.args)).toEqual([
      { printerName: 'POS-80', pdfBase64: 'JVBERg==' },
      { printerName: 'POS-80', pdfBase64: 'JVBERg==' },
    ]);
    expect(calls.filter((c) => c === 'pdf')).toHaveLength(1);
  });

  it('prints a thermal receipt from the preview, copies sent one after another', async () => {
    const shell = installFakeShell();
    const { services, calls } = fakeServices();
    const result = await new PrintRuntime({}, services).print(receiptJob('80mm', { copies: 3 }));
    expect(result).toEqual({ ok: true, channel: 'direct', copies: 3, renderer: 'thermal_preview_native_barcode' });
    expect(shell.calls.filter((c) => c.command === 'print_raw_spooler').map((c) => base64Bytes(c.args.dataBase64))).toEqual([[1], [1], [1]]);
    expect(calls).toEqual(['preview', 'reset']);
  });

  it.each([
    { nativeQr: true, renderer: 'thermal_canvas_native_qr' },
    { nativeQr: false, renderer: 'thermal_canvas' },
  ])('falls back to the canvas receipt when the capture fails (native QR $nativeQr)', async ({ nativeQr, renderer }) => {
    installFakeShell();
    const onFallback = vi.fn();
    const { services, calls } = fakeServices({
      resolveNativePaymentQrEnabled: () => nativeQr,
      renderPreviewReceipt: async () => {
        throw new Error('Preview raster is blank — capture failed.');
      },
    });
    const result = await new PrintRuntime({ onFallback }, services).print(receiptJob('58mm'));
    expect(result.renderer).toBe(renderer);
    expect(onFallback).toHaveBeenCalledWith('Preview raster is blank — capture failed.');
    expect(calls).toContain('canvas');
  });

  it('uses the canvas receipt when preview matching is off', async () => {
    installFakeShell();
    const { services, calls } = fakeServices({}, { matchPreview: false });
    expect((await new PrintRuntime({}, services).print(receiptJob('80mm'))).renderer).toBe('thermal_canvas');
    expect(calls).not.toContain('preview');
  });

  it('goes to the print dialog in a browser without Print Bridge, and refuses direct-only there', async () => {
    const { services } = fakeServices();
    expect(await new PrintRuntime({}, services).print(receiptJob('80mm'))).toEqual({ ok: true, channel: 'browser', copies: 1, renderer: 'browser' });
    const directOnly = fakeServices({}, { mode: 'direct' }).services;
    await expect(new PrintRuntime({}, directOnly).print(receiptJob('80mm'))).rejects.toMatchObject({ code: 'no_transport' });
  });

  it('refuses an unknown job kind and a card without a card printer before any printer lookup', async () => {
    const shell = installFakeShell();
    const { services } = fakeServices();
    const runtime = new PrintRuntime({}, services);
    await expect(runtime.print({ kind: 'poster' } as never)).rejects.toMatchObject({ code: 'render_failed', message: 'Unknown print job kind' });
    shell.calls.length = 0;
    await expect(runtime.print({ kind: 'card', document: { copies: 1 } })).rejects.toMatchObject({
      code: 'render_failed',
      message: 'Card printer not configured. Select a Fargo/card printer in Direct printers settings, or download the HTML badge.',
    });
    expect(shell.commands().filter((c) => c.startsWith('print_'))).toEqual([]);
    await expect(runtime.print({ kind: 'label_batch', size: 'small', documents: [] })).rejects.toThrow('Add at least one item to print');
  });

  it('sends a card with three copies as one stream', async () => {
    const shell = installFakeShell();
    const { services } = fakeServices({
      resolveProfile: (kind) => ({ kind, connection: 'windows_spooler', printerName: kind === 'card' ? 'Badge' : 'POS-80' }),
      labels: {
        labelBytes: () => Uint8Array.of(3),
        batchBytes: () => Uint8Array.of(4),
        labelSheetHtml: () => '<p>',
        batchSheetHtml: () => '<p>',
        printHtmlInHiddenFrame: async () => undefined,
        cardBytes: () => Uint8Array.of(5, 5, 5),
      },
    });
    const result = await new PrintRuntime({}, services).print({ kind: 'card', document: { copies: 3 } });
    expect(result).toEqual({ ok: true, channel: 'direct', copies: 3, renderer: 'fargo' });
    const jobs = shell.calls.filter((c) => c.command === 'print_raw_spooler');
    expect(jobs.map((j) => [j.args.printerName, base64Bytes(j.args.dataBase64)])).toEqual([['Badge', [5, 5, 5]]]);
  });
});

describe('bill print', () => {
  afterEach(() => setDefaultPrintRuntimeServices(null));

  it('prints a bill once, skips it while it prints and for 4 s after, and tells the page', async () => {
    installFakeShell();
    const { services, calls } = fakeServices();
    setDefaultPrintRuntimeServices(services);
    const onComplete = vi.fn();
    const input = { invoice: { billNumber: 'INV/1', totalPaise: '11800', invoiceKind: 'TAX' } as ShopInvoice, template: {}, paperSize: '80mm' };
    const [first, second] = await Promise.all([printShopInvoice(input, { onComplete }), printShopInvoice(input, { onComplete })]);
    expect(first).toEqual({ ok: true, channel: 'direct', copies: 1, renderer: 'thermal_preview_native_barcode' });
    expect(second).toEqual({ ok: true, channel: 'browser', copies: 0, renderer: 'deduped_in_flight' });
    expect(await printShopInvoice(input, { onComplete })).toMatchObject({ copies: 0, renderer: 'deduped' });
    expect(await printShopInvoice({ ...input, duplicateCopy: true }, { onComplete })).toMatchObject({ channel: 'direct', copies: 1 });
    expect(onComplete).toHaveBeenCalledTimes(2);
    expect(calls.filter((c) => c.startsWith('document'))).toEqual(['document:80mm', 'document:80mm']);
  });

  it('keeps a retail bill apart from a tax bill of the same number', async () => {
    installFakeShell();
    setDefaultPrintRuntimeServices(fakeServices().services);
    const bill = { billNumber: 'B-9', totalPaise: '500' };
    await printShopInvoice({ invoice: { ...bill, invoiceKind: 'TAX' } as ShopInvoice, template: {}, paperSize: '58mm' });
    expect(await printShopInvoice({ invoice: { ...bill, invoiceKind: 'RETAIL' } as ShopInvoice, template: {}, paperSize: '58mm' })).toMatchObject({ channel: 'direct' });
  });

  it('opens the print dialog without a template, or when the page prefers it', async () => {
    const { services, calls } = fakeServices();
    setDefaultPrintRuntimeServices(services);
    const onComplete = vi.fn();
    const result = await printShopInvoice({ invoice: { billNumber: 'B-10', totalPaise: '1' } as ShopInvoice, template: null, paperSize: '80mm', copies: 2 }, { onComplete });
    expect(result).toEqual({ ok: true, channel: 'browser', copies: 2, renderer: 'browser' });
    expect(calls).toEqual(['browser-invoice']);
    expect(onComplete).toHaveBeenCalledTimes(1);
  });
});
