// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../runtime/fakeShell.testkit';
import { bridgeFailureText, bridgePrintRaw, isPrintBridgeAvailable, listBridgePrinters, printBridgeUrl, resetPrintBridgeCache } from './printBridgeClient';

const fetchMock = vi.fn();

beforeEach(() => {
  resetPrintBridgeCache();
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  removeFakeShell();
});

const answer = (status: number, body = '') => new Response(status === 204 ? null : body, { status });

describe('the bridge client', () => {
  it.each([
    [500, '', 'Print bridge failed (500)'],
    [500, '  disk full  ', 'disk full'],
    [500, '{"error":"OpenPrinter failed"}', 'OpenPrinter failed'],
    [403, '{"error":"Port 22 is not a printer port"}', 'Port 22 is not a printer port'],
    [500, '{"error":""}', '{"error":""}'],
    [500, 'x'.repeat(300), 'Print bridge failed (500)'],
  ])('turns a %s answer %j into %j', async (status, body, expected) => {
    expect(await bridgeFailureText(answer(status, body))).toBe(expected);
  });

  it('posts raw jobs as JSON to the bridge, without credentials, and reports its failure', async () => {
    fetchMock.mockResolvedValueOnce(answer(200, '{"ok":true}')).mockResolvedValueOnce(answer(500, '{"error":"OpenPrinter failed"}'));
    await bridgePrintRaw({ printerName: 'Labels', host: null, port: 9100, dataBase64: 'G0A=' });
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit & { targetAddressSpace?: string }];
    expect(url).toBe(`${printBridgeUrl()}/print/raw`);
    expect(init).toMatchObject({ method: 'POST', mode: 'cors', credentials: 'omit', cache: 'no-store', targetAddressSpace: 'local' });
    expect(JSON.parse(String(init.body))).toEqual({ printerName: 'Labels', host: null, port: 9100, dataBase64: 'G0A=' });
    await expect(bridgePrintRaw({ printerName: 'Gone', dataBase64: 'G0A=' })).rejects.toThrow('OpenPrinter failed');
  });

  it('sends a request once more unmarked when the marking fails at the network level', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch')).mockResolvedValueOnce(answer(200, '{"printers":[{"name":"Labels","isDefault":true},{"name":""}]}'));
    expect(await listBridgePrinters()).toEqual([{ name: 'Labels', isDefault: true }]);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect((fetchMock.mock.calls[1]![1] as { targetAddressSpace?: string }).targetAddressSpace).toBeUndefined();
  });

  it('keeps a positive answer 15 s and a negative one 2 s unless forced', async () => {
    vi.useFakeTimers();
    fetchMock.mockRejectedValue(new TypeError('Failed to fetch'));
    expect(await isPrintBridgeAvailable()).toBe(false);
    const asked = fetchMock.mock.calls.length;
    vi.advanceTimersByTime(1_999);
    expect(await isPrintBridgeAvailable()).toBe(false);
    expect(fetchMock.mock.calls.length).toBe(asked);
    vi.advanceTimersByTime(1);
    fetchMock.mockReset();
    fetchMock.mockResolvedValue(answer(200, '{"ok":true}'));
    expect(await isPrintBridgeAvailable()).toBe(true);
    vi.advanceTimersByTime(14_999);
    expect(await isPrintBridgeAvailable()).toBe(true);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(await isPrintBridgeAvailable(true)).toBe(true);
    expect(fetchMock).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(15_000);
    fetchMock.mockResolvedValue(answer(500));
    expect(await isPrintBridgeAvailable()).toBe(false);
  });

  it('never asks the bridge inside the desktop shell', async () => {
    installFakeShell();
    expect(await isPrintBridgeAvailable(true)).toBe(false);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
