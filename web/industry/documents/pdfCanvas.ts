// Draws a PDF's pages onto canvases with pdf.js. The library and its worker come from our own
// bundle and are loaded only when a PDF is first shown; the pages allow no frames, so a PDF is
// never handed to a frame of the web view's own viewer.
import type { PDFDocumentProxy } from 'pdfjs-dist';

type PdfJs = typeof import('pdfjs-dist');

let library: Promise<PdfJs> | null = null;

function loadPdfJs(): Promise<PdfJs> {
  library ??= import('pdfjs-dist').then((pdfjs) => {
    if (!pdfjs.GlobalWorkerOptions.workerPort) {
      pdfjs.GlobalWorkerOptions.workerPort = new Worker(new URL('pdfjs-dist/build/pdf.worker.min.mjs', import.meta.url), { type: 'module' });
    }
    return pdfjs;
  }).catch((error: unknown) => {
    library = null;
    throw error;
  });
  return library;
}

/** The widest a drawn page is, in CSS pixels; the canvas is drawn at the screen's pixel ratio. */
export const PDF_PAGE_WIDTH = 760;

/** Opens the document's bytes; the caller destroys it when done. */
export async function openPdf(bytes: ArrayBuffer): Promise<PDFDocumentProxy> {
  const pdfjs = await loadPdfJs();
  // No scripts and no fetched fonts or tables: the document is drawn from its own bytes.
  return pdfjs.getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, enableXfa: false, useSystemFonts: true }).promise;
}

/** Draws one page (1-based) to fit `width` CSS pixels. */
export async function drawPdfPage(doc: PDFDocumentProxy, pageNumber: number, canvas: HTMLCanvasElement, width = PDF_PAGE_WIDTH): Promise<void> {
  const page = await doc.getPage(pageNumber);
  const unscaled = page.getViewport({ scale: 1 });
  const ratio = typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1;
  const scale = width / unscaled.width;
  const viewport = page.getViewport({ scale: scale * ratio });
  canvas.width = Math.floor(viewport.width);
  canvas.height = Math.floor(viewport.height);
  canvas.style.width = `${Math.floor(viewport.width / ratio)}px`;
  canvas.style.height = `${Math.floor(viewport.height / ratio)}px`;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('This screen cannot draw the document');
  await page.render({ canvas, canvasContext: context, viewport }).promise;
}
