import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildDraftInvoice } from '@/counter/invoice';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import * as rasterizer from 'html-to-image';
import { waitForPreviewPictures } from './previewPaint';
import { drawPreviewSvg } from './svgCapture';
import {
  ensureCapturablePreviewElement,
  generateInvoicePdfBlob,
  invoicePdfFileName,
  printElementViaBrowser,
  printHtmlInHiddenFrame,
  printReceiptViaBrowser,
  rasterizeInvoicePreview,
  rasterizeInvoicePreviewCanvas,
  receiptPrintIdentity,
  waitForPreviewPaint,
} from '@/printing';

// Rendering a whole bill takes a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

/** A canvas whose PNG is a fixed string (jsdom draws nothing). */
function pngCanvas(): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.toDataURL = () => 'data:image/png;base64,AAAA';
  return canvas;
}

vi.mock('html-to-image', () => ({
  toCanvas: vi.fn(async () => pngCanvas()),
  toPng: vi.fn(async () => 'data:image/png;base64,AAAA'),
}));

// jsdom loads no images, so the copy's SVG image is never drawn here; WebKit and Chromium draw it
// in the printing suites, where it is held to the rasteriser's image pixel for pixel.
vi.mock('./svgCapture', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./svgCapture')>()),
  drawPreviewSvg: vi.fn(async () => pngCanvas()),
}));

const fakeTimers = () =>
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame'] });

const invoice = buildDraftInvoice({
  cart: [{ id: 'a', name: 'Tea', qty: 1, priceRupees: 100 }],
  billNumber: 'INV/25-26/000018',
  orgName: 'Sharma Stores',
  now: () => new Date('2025-06-01T10:00:00Z'),
});
const template = resolveShopInvoiceTemplate('Sharma Stores', {}, 'TAX');

function box(element: HTMLElement, width: number, height: number, opacity = '1') {
  element.getBoundingClientRect = () => ({ width, height, left: 0, top: 0, right: width, bottom: height, x: 0, y: 0, toJSON: () => ({}) });
  element.style.opacity = opacity;
}

beforeEach(() => {
  document.body.innerHTML = '';
  document.body.className = '';
});

afterEach(() => {
  vi.useRealTimers();
  vi.doUnmock('../preview/InvoicePreviewRoot');
});

describe('printHtmlInHiddenFrame', () => {
  it('gives up on a sheet that never reaches the dialog after two minutes and leaves no frame behind', async () => {
    fakeTimers();
    // The frame never finishes loading, so print() is never reached.
    const srcdoc = vi.spyOn(HTMLElement.prototype, 'onload', 'set').mockImplementation(() => undefined);
    const result = printHtmlInHiddenFrame('<p>label</p>').then(
      () => 'printed',
      (error: Error) => error.message,
    );
    await vi.advanceTimersByTimeAsync(119_999);
    expect(document.querySelectorAll('iframe')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await result).toBe('Print timed out');
    await vi.advanceTimersByTimeAsync(500);
    expect(document.querySelectorAll('iframe')).toHaveLength(0);
    srcdoc.mockRestore();
  });

  it('ends when print() returns without an afterprint signal (headless Chromium)', async () => {
    const print = vi.fn();
    const view = { addEventListener: vi.fn(), focus: vi.fn(), print } as unknown as Window;
    const frameWindow = vi.spyOn(HTMLIFrameElement.prototype, 'contentWindow', 'get').mockReturnValue(view as Window & typeof globalThis);
    await printHtmlInHiddenFrame('<p>label</p>');
    expect(print).toHaveBeenCalledTimes(1);
    frameWindow.mockRestore();
  });
});

describe('printReceiptViaBrowser', () => {
  it('reports the end once and fails without a bill', async () => {
    const onComplete = vi.fn();
    await expect(printReceiptViaBrowser({ invoice: null, template, paperSize: '80mm' }, { onComplete })).rejects.toThrow(
      'Invoice preview not found \u2014 refresh the page and try again',
    );
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the dialog signals its end', () => window.dispatchEvent(new Event('afterprint'))],
    ['the print call returns without a signal (headless Chromium)', () => undefined],
  ])('prints the bill alone and restores the page when %s', async (_name, end) => {
    fakeTimers();
    const host = document.createElement('section');
    document.body.appendChild(host);
    const during: { printMode: boolean; pageSize: string }[] = [];
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      during.push({
        printMode: document.body.classList.contains('printing-shop-invoice'),
        pageSize: document.documentElement.style.getPropertyValue('--invoice-page-size'),
      });
      end();
    });
    const onComplete = vi.fn();
    const done = printReceiptViaBrowser({ invoice, template, paperSize: '80mm' }, { onComplete });
    await vi.advanceTimersByTimeAsync(5_000);
    await done;
    expect(print).toHaveBeenCalledTimes(1);
    expect(during).toEqual([{ printMode: true, pageSize: '80mm auto' }]);
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(document.body.classList.contains('printing-shop-invoice')).toBe(false);
    expect(document.documentElement.style.getPropertyValue('--invoice-page-size')).toBe('');
    expect(document.getElementById('thermal-receipt-capture-mount')).toBeNull();
    print.mockRestore();
  });

  it('lets go of the page at once when the dialog cannot open', async () => {
    fakeTimers();
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      throw new Error('the dialog could not open');
    });
    const onComplete = vi.fn();
    const done = printReceiptViaBrowser({ invoice, template, paperSize: '80mm' }, { onComplete });
    await vi.advanceTimersByTimeAsync(5_000);
    await done;
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(document.body.classList.contains('printing-shop-invoice')).toBe(false);
    print.mockRestore();
  });

  it('opens a second dialog once the first has ended', async () => {
    fakeTimers();
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    const first = printReceiptViaBrowser({ invoice, template, paperSize: '80mm' });
    await vi.advanceTimersByTimeAsync(5_000);
    await first;
    const second = printReceiptViaBrowser({ invoice, template, paperSize: '80mm' });
    await vi.advanceTimersByTimeAsync(5_000);
    await second;
    expect(print).toHaveBeenCalledTimes(2);
    expect(document.body.classList.contains('printing-shop-invoice')).toBe(false);
    print.mockRestore();
  });
});

describe('printElementViaBrowser', () => {
  it('prints the element alone on A4 and puts it back where it stood', async () => {
    fakeTimers();
    const host = document.createElement('section');
    const element = document.createElement('div');
    host.appendChild(element);
    document.body.appendChild(host);
    const during: { printMode: boolean; lifted: boolean; mount: boolean; pageSize: string; width: string }[] = [];
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      during.push({
        printMode: document.body.classList.contains('printing-shop-invoice'),
        lifted: element.parentElement === document.body,
        mount: element.classList.contains('shop-invoice-print-mount'),
        pageSize: document.documentElement.style.getPropertyValue('--invoice-page-size'),
        width: element.style.width,
      });
    });
    const done = printElementViaBrowser(element);
    await vi.advanceTimersByTimeAsync(1_000);
    await done;
    expect(during).toEqual([{ printMode: true, lifted: true, mount: true, pageSize: 'A4 portrait', width: '190mm' }]);
    expect(element.style.width).toBe('');
    expect(element.parentElement).toBe(host);
    expect(element.classList.contains('shop-invoice-print-mount')).toBe(false);
    expect(document.body.classList.contains('printing-shop-invoice')).toBe(false);
    expect(document.documentElement.style.getPropertyValue('--invoice-page-size')).toBe('');
    host.remove();
    print.mockRestore();
  });
});

describe('ensureCapturablePreviewElement', () => {
  it('fails after four seconds when no preview appears', { timeout: 30_000 }, async () => {
    fakeTimers();
    // A mount that never shows the preview element leaves nothing to capture.
    vi.doMock('../preview/InvoicePreviewRoot', () => ({ InvoicePreviewRoot: () => null }));
    vi.resetModules();
    const capture = await import('./captureMount');
    const outcome = capture.ensureCapturablePreviewElement({ invoice, template, paperSize: '80mm' }).then(
      () => 'built',
      (error: Error) => error.message,
    );
    let settled = false;
    void outcome.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(3_900);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(await outcome).toBe('Could not build receipt preview for thermal capture.');
  });

  it('prints the larger visible preview of the same bill and ignores a hidden one', async () => {
    const identity = receiptPrintIdentity(invoice);
    const make = (width: number, opacity: string) => {
      const element = document.createElement('div');
      element.dataset.receiptPreviewRoot = 'true';
      element.dataset.receiptPrintIdentity = identity;
      box(element, width, 400, opacity);
      document.body.appendChild(element);
      return element;
    };
    make(200, '1');
    const larger = make(300, '1');
    make(600, '0');
    const { element } = await ensureCapturablePreviewElement({ invoice, template, paperSize: '80mm' });
    expect(element).toBe(larger);
  });
});

describe('waitForPreviewPaint', () => {
  // A preview with its QR drawn inline and, optionally, a logo picture.
  function preview(logo: 'none' | 'loaded' | 'loading') {
    const element = document.createElement('div');
    element.innerHTML = '<div class="invoice-upi"><svg></svg></div>';
    if (logo !== 'none') {
      const image = document.createElement('img');
      Object.defineProperty(image, 'complete', { value: logo === 'loaded' });
      element.prepend(image);
    }
    return element;
  }

  it.each([
    // Two animation frames (16 ms each under fake timers), then the pictures or the limit.
    ['nothing left to load', waitForPreviewPaint, 'none', false, 32],
    ['a logo already loaded', waitForPreviewPaint, 'loaded', false, 32],
    ['a logo that never loads', waitForPreviewPaint, 'loading', false, 32 + 350],
    ['a logo that never loads, fast', waitForPreviewPaint, 'loading', true, 32 + 150],
    // The off-screen capture's wait: its pictures alone, no frame.
    ['nothing left to load, pictures only', waitForPreviewPictures, 'none', false, 0],
    ['a logo already loaded, pictures only', waitForPreviewPictures, 'loaded', false, 0],
    ['a logo that never loads, pictures only', waitForPreviewPictures, 'loading', false, 350],
  ] as const)('with %s it ends in time', async (_name, wait, logo, fast, endsAtMs) => {
    fakeTimers();
    const started = Date.now();
    let endedAt = -1;
    void wait(preview(logo), { fast }).then(() => {
      endedAt = Date.now() - started;
    });
    await vi.advanceTimersByTimeAsync(400);
    expect(endedAt).toBeGreaterThanOrEqual(endsAtMs - 1);
    expect(endedAt).toBeLessThanOrEqual(endsAtMs + 1);
  });

  it('ends as soon as a loading logo arrives', async () => {
    fakeTimers();
    const element = preview('loading');
    let ended = false;
    void waitForPreviewPaint(element).then(() => {
      ended = true;
    });
    await vi.advanceTimersByTimeAsync(100);
    expect(ended).toBe(false);
    element.querySelector('img')?.dispatchEvent(new Event('load'));
    await vi.advanceTimersByTimeAsync(1);
    expect(ended).toBe(true);
  });
});

describe('rasterising and PDF names', () => {
  it('renders an 80 mm preview 100 px wide at 203 dpi to 639 px', async () => {
    const element = document.createElement('div');
    element.dataset.paperWidthMm = '80';
    box(element, 100, 50);
    Object.defineProperty(element, 'scrollHeight', { value: 50 });
    document.body.appendChild(element);
    vi.mocked(rasterizer.toCanvas).mockClear();
    const raster = await rasterizeInvoicePreview(element, 203, { skipClone: true });
    expect(raster).toMatchObject({ widthMm: 80, widthPx: 639, dataUrl: 'data:image/png;base64,AAAA' });
    const [url, drawn] = vi.mocked(drawPreviewSvg).mock.calls.at(-1) ?? [];
    expect(drawn).toMatchObject({ pixelRatio: 6.39, width: 100, height: 50, backgroundColor: '#ffffff' });
    expect(url).toMatch(/^data:image\/svg\+xml;charset=utf-8,/);
    expect(rasterizer.toCanvas).not.toHaveBeenCalled();
  });

  it('leaves a preview the copy cannot make to the rasteriser itself', async () => {
    const element = document.createElement('div');
    element.innerHTML = '<input value="7">';
    element.dataset.paperWidthMm = '80';
    box(element, 100, 50);
    Object.defineProperty(element, 'scrollHeight', { value: 50 });
    document.body.appendChild(element);
    await rasterizeInvoicePreviewCanvas(element, 203, { skipClone: true });
    expect(vi.mocked(rasterizer.toCanvas).mock.calls.at(-1)?.[1]).toMatchObject({ pixelRatio: 6.39, width: 100, height: 50 });
  });

  it('copies the listed styles only and gives the page its own style reader back, also after a failed capture', async () => {
    const element = document.createElement('div');
    box(element, 100, 50);
    document.body.appendChild(element);
    const original = window.getComputedStyle;
    const seen: Array<{ cssText: string; display: string }> = [];
    const read = () => {
      const style = window.getComputedStyle(element);
      seen.push({ cssText: style.cssText, display: style.getPropertyValue('display') });
    };
    vi.mocked(rasterizer.toCanvas)
      .mockImplementationOnce(async () => {
        read();
        return pngCanvas();
      })
      .mockImplementationOnce(async () => {
        read();
        throw new Error('capture broke');
      });
    await rasterizeInvoicePreview(element, 203, { skipClone: true, viaLibrary: true });
    await expect(rasterizeInvoicePreviewCanvas(element, 203, { skipClone: true, viaLibrary: true })).rejects.toThrow('capture broke');
    expect(seen).toEqual([
      { cssText: '', display: 'block' },
      { cssText: '', display: 'block' },
    ]);
    expect(window.getComputedStyle).toBe(original);
    expect(vi.mocked(rasterizer.toCanvas).mock.calls.at(-1)?.[1]?.includeStyleProperties).toContain('grid-template-columns');
  });

  it.each([
    ['Bill #18/25-26', 'Bill_18_25-26.pdf'],
    ['', 'invoice.pdf'],
    ['###', 'invoice.pdf'],
    ['INV__7', 'INV_7.pdf'],
  ])('names %j as %j', async (name, expected) => {
    expect(invoicePdfFileName(name)).toBe(expected);
  });

  it('fails the PDF without a preview on the page', async () => {
    await expect(generateInvoicePdfBlob({ fileName: 'x' })).rejects.toThrow('Invoice preview not found \u2014 refresh and try again');
  });
});
