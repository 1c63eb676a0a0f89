import { render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { buildDraftInvoice } from '@/counter/invoice';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import { InvoicePreviewRoot, receiptPrintIdentity, ShopInvoicePrint } from '@/printing';
import { RASTER_STYLE_PROPERTIES } from './rasterizer';
import { buildPreviewSvg, CaptureNeedsRasterizer, type SvgCaptureOptions } from './svgCapture';

// Rendering a whole bill takes a while on a busy machine.
const SLOW = { timeout: 30_000 };

const settings = { shop: { taxInvoice: { gstin: '08ABCDE1234F1Z5', showBarcode: true, termsText: 'No returns & no exchange <after> 7 "days"' } } };
const invoice = {
  ...buildDraftInvoice({
    cart: [
      { id: 'a', name: 'Tea & Biscuits', qty: 2, priceRupees: 50, hsnSac: '0902' },
      { id: 'b', name: 'Rice "Gold" <5 kg>', qty: 1, priceRupees: 420, hsnSac: '1006' },
    ],
    taxRatePercent: 18,
    billNumber: 'INV/25-26/000018',
    orgName: 'Sharma Stores',
    paymentMethod: 'UPI',
    now: () => new Date('2025-06-01T10:00:00Z'),
  }),
  upiVpa: 'sharmastores@okaxis',
};

function mount(paperSize: '58mm' | '80mm' | 'A4' | 'A4_HALF'): HTMLElement {
  const template = { ...resolveShopInvoiceTemplate('Sharma Stores', settings, 'TAX'), paperSize };
  const { container } = render(
    <InvoicePreviewRoot paperSize={paperSize} printIdentity={receiptPrintIdentity(invoice)}>
      <ShopInvoicePrint invoice={invoice} template={template} />
    </InvoicePreviewRoot>,
  );
  return container.querySelector('#shop-invoice-preview-content') as HTMLElement;
}

const options = (pseudoContent = true): SvgCaptureOptions => ({
  pixelRatio: 2.11,
  width: 302.5,
  height: 900,
  backgroundColor: '#ffffff',
  styleProperties: RASTER_STYLE_PROPERTIES,
  pseudoContent,
});

describe('buildPreviewSvg', () => {
  // jsdom answers a pseudo element's style with the element's own; a browser says "none" for a
  // pseudo element no rule gives content.
  beforeEach(() => {
    // The rasteriser looks for SVG pictures, which jsdom does not know.
    if (!('SVGImageElement' in globalThis)) vi.stubGlobal('SVGImageElement', class SVGImageElement {});
    const original = window.getComputedStyle.bind(window);
    vi.spyOn(window, 'getComputedStyle').mockImplementation((element, pseudo) => {
      const style = original(element);
      if (!pseudo) return style;
      return { getPropertyValue: (name: string) => (name === 'content' ? 'none' : style.getPropertyValue(name)) } as CSSStyleDeclaration;
    });
    return () => {
      vi.restoreAllMocks();
      vi.unstubAllGlobals();
    };
  });

  // Byte for byte against the rasteriser is proved in WebKit and Chromium (the printing suites'
  // capture parity): jsdom's style declarations serialise unlike any browser's.
  it('copies an 80 mm bill with its styles inline, texts escaped once', SLOW, async () => {
    const svg = decodeURIComponent(await buildPreviewSvg(mount('80mm'), options(), async () => ''));
    expect(svg).toMatch(/^data:image\/svg\+xml;charset=utf-8,<svg xmlns="http:\/\/www.w3.org\/2000\/svg" width="302.5" height="900" viewBox="0 0 302.5 900"><foreignObject /);
    expect(svg).toContain('Rice "Gold" &lt;5 kg&gt;');
    expect(svg).toContain('No returns &amp; no exchange &lt;after&gt; 7 "days"');
    // The rasteriser writes pixel font sizes a tenth under the whole pixel, and so must the copy.
    expect(svg).toMatch(/font-size: \d+\.9px/);
    expect(svg).not.toMatch(/font-size: \d+px/);
    // The root keeps its own style first, its width written over in place, and takes the image's size.
    expect(svg).toMatch(/id="shop-invoice-preview-content"[^>]*style="width: 302.5px; max-width: 80mm;[^"]*height: 900px;/);
  });

  it('puts the page\'s web fonts first inside the copy', SLOW, async () => {
    const element = mount('80mm');
    const svg = decodeURIComponent(await buildPreviewSvg(element, options(), async () => '@font-face{font-family:"Kx"}'));
    expect(svg).toMatch(/<div xmlns="http:\/\/www.w3.org\/1999\/xhtml" id="shop-invoice-preview-content"[^>]*><style>@font-face\{font-family:"Kx"\}<\/style>/);
  });

  it.each([
    ['a form field', '<input value="7">'],
    ['a canvas', '<canvas></canvas>'],
    ['a frame', '<iframe></iframe>'],
    ['an SVG reference', '<svg><use href="#x"></use></svg>'],
    ['a CSS picture', '<div style="background-image: url(&quot;/a.png&quot;)"></div>'],
  ])('leaves a preview holding %s to the rasteriser', async (_what, html) => {
    const element = document.createElement('div');
    element.innerHTML = `<p>Bill</p>${html}`;
    document.body.appendChild(element);
    await expect(buildPreviewSvg(element, options(false), async () => '')).rejects.toBeInstanceOf(CaptureNeedsRasterizer);
    element.remove();
  });
});
