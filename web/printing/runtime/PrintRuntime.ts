/**
 * The print runtime: decides between direct and browser printing for each job, renders the
 * bytes, and sends them one job at a time per printer.
 */
import type { ShopInvoice } from '@/counter/invoice';
import { isDesktopShellRuntime } from '@/foundation/shell';
import { resolveThermalPaperForDocument, type ThermalPaper } from '../escpos';
import { canUseDesktopPdfPrint, desktopPrintPdfSilent } from './desktopPrint';
import { dispatchRawPrint, dispatchRawPrintCopies, type RawPrintProfile } from './dispatch';
import { PrintError, mapUnknownPrintError } from './printErrors';
import { printJobQueue } from './printJobQueue';
import {
  documentCopies,
  type CardPrintJob,
  type LabelBatchPrintJob,
  type LabelPrintJob,
  type PrintDocumentWithCopies,
  type PrintJob,
  type PrintRenderer,
  type PrintResult,
  type ReceiptPrintJob,
} from './printJob';
import { resolveLabelPrintRouting, resolveReceiptRoute } from './routing';
import { isAnyDirectPrintTransportAvailable } from './transport';
import { standardPrintRuntimeServices } from './standardServices';

/** The receipt printer switches the runtime reads. */
export interface RuntimeReceiptSettings {
  mode?: string;
  autoCut?: boolean;
  openCashDrawer?: boolean;
  nativePaymentQr?: boolean;
  matchPreview?: boolean;
  receiptPaperWidth?: string | null;
}

export interface RuntimeLabelSettings {
  mode?: string;
  language?: string;
}

export interface RuntimePrinterSettings {
  receipt: RuntimeReceiptSettings;
  label: RuntimeLabelSettings;
}

export interface ThermalRenderRequest {
  job: ReceiptPrintJob;
  paper: ThermalPaper;
  printerConfig: RuntimeReceiptSettings;
  orgSettings: unknown;
  /** The printer draws the payment QR, so the raster leaves it out. */
  nativeQr: boolean;
  /** The printer draws the bill barcode, so the raster leaves it out. */
  hasBarcode: boolean;
}

/** What the runtime builds on: settings, renderers and the browser paths. */
export interface PrintRuntimeServices {
  resolveDirectPrinterConfig(orgSettings: unknown): RuntimePrinterSettings;
  resolveProfile(kind: 'receipt' | 'label' | 'card', orgSettings: unknown): RawPrintProfile;
  isLabelDirectConfigured(orgSettings: unknown): boolean;
  isCardPrintEnabled(orgSettings: unknown): boolean;
  resolveNativePaymentQrEnabled(orgSettings: unknown, printerConfig: RuntimeReceiptSettings, job: ReceiptPrintJob): boolean;
  /** The preview raster with its tail; the capture mount stays until `resetCaptureMount`. */
  renderPreviewReceipt(request: ThermalRenderRequest): Promise<Uint8Array>;
  /** The canvas receipt with its tail. */
  renderCanvasReceipt(request: ThermalRenderRequest): Promise<Uint8Array>;
  resetCaptureMount(): void;
  printReceiptViaBrowser(job: ReceiptPrintJob, settings: RuntimePrinterSettings, orgSettings?: unknown): Promise<void>;
  /** The PDF of the bill preview on the page. */
  buildInvoicePdf(job: ReceiptPrintJob, orgSettings?: unknown): Promise<Blob | Uint8Array>;
  /** The laid-out receipt of a bill, for the given paper. */
  buildReceiptDocument(input: ReceiptDocumentRequest): ReceiptPrintJob['document'];
  /** The bill through the print dialog; `onComplete` runs when the dialog is done. */
  printInvoiceViaBrowser(input: BrowserInvoicePrintRequest, callbacks: { onComplete?: () => void }): Promise<void>;
  /** Label and card forms; absent until label printing is part of the build. */
  labels?: {
    labelBytes(document: PrintDocumentWithCopies, language: string): Uint8Array;
    batchBytes(documents: PrintDocumentWithCopies[], language: string, size: string): Uint8Array;
    labelSheetHtml(document: PrintDocumentWithCopies): string;
    batchSheetHtml(documents: PrintDocumentWithCopies[], size: string): string;
    printHtmlInHiddenFrame(html: string): Promise<void>;
    cardBytes(document: PrintDocumentWithCopies): Uint8Array;
  };
}

export interface ReceiptDocumentRequest {
  invoice: ShopInvoice;
  template: unknown;
  cashTender?: unknown;
  duplicateCopy?: boolean;
  paperSize: string;
  printMarginMm?: number;
  orgSettings: unknown;
}

export interface BrowserInvoicePrintRequest {
  invoice: ShopInvoice | null | undefined;
  template: unknown;
  paperSize: string;
  printMarginMm?: number;
  cashTender?: unknown;
  duplicateCopy?: boolean;
  copies?: number;
  orgSettings: unknown;
}

export interface PrintRuntimeOptions {
  orgSettings?: unknown;
  onFallback?: (message: string) => void;
}

export const PREVIEW_FALLBACK_MESSAGE = 'Preview capture failed — using layout renderer.';
const LABELS_UNAVAILABLE = 'Label printing is not available in this build.';

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : '';
}

function result(channel: 'direct' | 'browser', copies: number, renderer: PrintRenderer): PrintResult {
  return { ok: true, channel, copies, renderer };
}

let defaultServices: PrintRuntimeServices | null = null;
let sharedRuntime: PrintRuntime | null = null;

/** The services set for this page, if any. */
export function defaultPrintRuntimeServices(): PrintRuntimeServices {
  return defaultServices ?? standardPrintRuntimeServices;
}

/** The services every runtime made without its own uses. */
export function setDefaultPrintRuntimeServices(services: PrintRuntimeServices | null): void {
  defaultServices = services;
  sharedRuntime = null;
}

export class PrintRuntime {
  private readonly services: PrintRuntimeServices;

  constructor(
    private readonly options: PrintRuntimeOptions = {},
    services?: PrintRuntimeServices,
  ) {
    this.services = services ?? defaultServices ?? standardPrintRuntimeServices;
  }

  async print(job: PrintJob): Promise<PrintResult> {
    switch (job?.kind) {
      case 'receipt':
        return this.printReceipt(job);
      case 'label':
        return this.printLabel(job);
      case 'label_batch':
        return this.printLabelBatch(job);
      case 'card':
        return this.printCard(job);
      default:
        throw new PrintError('render_failed', 'Unknown print job kind');
    }
  }

  private async facts() {
    const settings = this.services.resolveDirectPrinterConfig(this.options.orgSettings);
    const transportOk = await isAnyDirectPrintTransportAvailable();
    return { settings, transportOk, inShell: isDesktopShellRuntime() };
  }

  private async printReceipt(job: ReceiptPrintJob): Promise<PrintResult> {
    const { settings, transportOk, inShell } = await this.facts();
    const { orgSettings } = this.options;
    const route = resolveReceiptRoute(
      { mode: settings.receipt.mode, paperSize: job.paperSize, pdfOk: canUseDesktopPdfPrint() },
      { transportOk, inShell },
    );
    if (route === 'a4_pdf_silent') {
      const profile = this.services.resolveProfile('receipt', orgSettings);
      const pdf = await this.services.buildInvoicePdf(job, orgSettings);
      const copies = await desktopPrintPdfSilent(profile.printerName, pdf, job.copies ?? 1);
      return result('direct', copies, 'a4_pdf_silent');
    }
    if (route === 'no_transport') {
      throw new PrintError(
        'no_transport',
        'Direct receipt printing is not available. Use the Kalvendrix Windows app or complete Direct printers setup.',
      );
    }
    if (route === 'browser') {
      await this.services.printReceiptViaBrowser(job, settings, orgSettings);
      return result('browser', Math.max(1, job.copies ?? 1), 'browser');
    }
    const profile = this.services.resolveProfile('receipt', orgSettings);
    const paper = resolveThermalPaperForDocument(job.document, settings.receipt.receiptPaperWidth);
    const copies = Math.max(1, Math.floor(job.copies ?? 1) || 1);
    const key = printJobQueue.profileKey('receipt', profile.printerName, profile.host);
    return printJobQueue.enqueue(key, async () => {
      try {
        const request: ThermalRenderRequest = {
          job,
          paper,
          printerConfig: settings.receipt,
          orgSettings,
          nativeQr: this.services.resolveNativePaymentQrEnabled(orgSettings, settings.receipt, job),
          hasBarcode: Boolean(job.document.barcode?.value?.trim()),
        };
        const { bytes, renderer } = await this.renderThermal(request);
        await dispatchRawPrintCopies(profile, bytes, copies, 'receipt');
        return result('direct', copies, renderer);
      } finally {
        this.services.resetCaptureMount();
      }
    });
  }

  private async renderThermal(request: ThermalRenderRequest): Promise<{ bytes: Uint8Array; renderer: PrintRenderer }> {
    if (request.printerConfig.matchPreview === false) {
      return { bytes: await this.services.renderCanvasReceipt(request), renderer: 'thermal_canvas' };
    }
    try {
      const bytes = await this.services.renderPreviewReceipt(request);
      const renderer = request.nativeQr
        ? 'thermal_preview_native_qr'
        : request.hasBarcode
          ? 'thermal_preview_native_barcode'
          : 'thermal_preview';
      return { bytes, renderer };
    } catch (error) {
      this.services.resetCaptureMount();
      this.options.onFallback?.(messageOf(error) || PREVIEW_FALLBACK_MESSAGE);
      const bytes = await this.services.renderCanvasReceipt(request);
      return { bytes, renderer: request.nativeQr ? 'thermal_canvas_native_qr' : 'thermal_canvas' };
    }
  }

  private labelServices() {
    const labels = this.services.labels;
    if (!labels) throw new PrintError('render_failed', LABELS_UNAVAILABLE);
    return labels;
  }

  private async printLabel(job: LabelPrintJob): Promise<PrintResult> {
    const { settings, transportOk, inShell } = await this.facts();
    const { orgSettings } = this.options;
    if (settings.label.mode === 'direct' && !transportOk && !inShell) {
      throw new PrintError(
        'no_transport',
        'Direct label printing is not available. Use the Kalvendrix Windows app or complete Direct printers setup.',
      );
    }
    const labels = this.labelServices();
    const configured = this.services.isLabelDirectConfigured(orgSettings);
    const copies = documentCopies(job.document);
    if (resolveLabelPrintRouting(settings.label.mode, { transportOk, inShell, configured }) === 'browser') {
      await labels.printHtmlInHiddenFrame(labels.labelSheetHtml(job.document));
      return result('browser', copies, 'browser_html');
    }
    const profile = this.services.resolveProfile('label', orgSettings);
    const language = profile.language === 'ZPL' ? 'ZPL' : 'TSPL';
    const bytes = labels.labelBytes(job.document, language);
    await printJobQueue.enqueue(printJobQueue.profileKey('label', profile.printerName, profile.host), () =>
      dispatchRawPrint(profile, bytes, 'label'),
    );
    return result('direct', copies, language === 'ZPL' ? 'zpl' : 'tspl');
  }

  private async printLabelBatch(job: LabelBatchPrintJob): Promise<PrintResult> {
    if (!job.documents?.length) throw new PrintError('render_failed', 'Add at least one item to print');
    const { settings, transportOk, inShell } = await this.facts();
    const { orgSettings } = this.options;
    const labels = this.labelServices();
    const configured = this.services.isLabelDirectConfigured(orgSettings);
    const copies = job.documents.reduce((sum, document) => sum + documentCopies(document), 0);
    if (resolveLabelPrintRouting(settings.label.mode, { transportOk, inShell, configured }) === 'browser') {
      await labels.printHtmlInHiddenFrame(labels.batchSheetHtml(job.documents, job.size));
      return result('browser', copies, 'browser_html');
    }
    const profile = this.services.resolveProfile('label', orgSettings);
    const language = profile.language === 'ZPL' ? 'ZPL' : 'TSPL';
    const bytes = labels.batchBytes(job.documents, language, job.size);
    await printJobQueue.enqueue(printJobQueue.profileKey('label', profile.printerName, profile.host), () =>
      dispatchRawPrint(profile, bytes, 'label'),
    );
    return result('direct', copies, language === 'ZPL' ? 'zpl' : 'tspl');
  }

  private async printCard(job: CardPrintJob): Promise<PrintResult> {
    const { orgSettings } = this.options;
    if (!this.services.isCardPrintEnabled(orgSettings)) {
      throw new PrintError('render_failed', 'Fargo card printing is not enabled for this organization. Contact support to enable it.');
    }
    const { settings, transportOk, inShell } = await this.facts();
    const profile = this.services.resolveProfile('card', orgSettings);
    if (settings.label.mode === 'direct' && !transportOk && !inShell) {
      throw new PrintError('no_transport', 'Direct card printing is not available. Use the Kalvendrix Windows app.');
    }
    const hasCardPrinter = Boolean(profile.printerName?.trim());
    const windowsWithoutCardPrinter = (profile.connection ?? 'windows_spooler') === 'windows_spooler' && !hasCardPrinter;
    // A badge never goes to the PC's default printer: without its own card printer it stops here.
    if (settings.label.mode === 'browser' || windowsWithoutCardPrinter || (!transportOk && !inShell && !hasCardPrinter)) {
      throw new PrintError(
        'render_failed',
        'Card printer not configured. Select a Fargo/card printer in Direct printers settings, or download the HTML badge.',
      );
    }
    const bytes = this.labelServices().cardBytes(job.document);
    await printJobQueue.enqueue(printJobQueue.profileKey('card', profile.printerName, profile.host), () =>
      dispatchRawPrint(profile, bytes, 'card'),
    );
    return result('direct', documentCopies(job.document), 'fargo');
  }
}

/** A runtime for the given options, else the page's one shared runtime. */
export function getPrintRuntime(options?: PrintRuntimeOptions): PrintRuntime {
  if (options) return new PrintRuntime(options);
  sharedRuntime ??= new PrintRuntime();
  return sharedRuntime;
}

/** Runs a job; any failure reaches the caller as a `PrintError`. */
export async function printRuntime(job: PrintJob, options?: PrintRuntimeOptions): Promise<PrintResult> {
  try {
    return await getPrintRuntime(options).print(job);
  } catch (error) {
    throw mapUnknownPrintError(error);
  }
}
