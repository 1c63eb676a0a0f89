import { act, render, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { ShopInvoice } from '@/counter/invoice';
import { ToastProvider } from '@/foundation/ui';
import { installFakeShell, removeFakeShell } from './fakeShell.testkit';
import { resetPrintGuard } from './printGuard';
import { setDefaultPrintRuntimeServices, type PrintRuntimeServices } from './PrintRuntime';
import { useShopInvoicePrint, type ShopInvoicePrintOverrides } from './useShopInvoicePrint';

const bill = { orgName: 'Sharma Stores', billNumber: 'INV/7', totalPaise: '100', invoiceKind: 'TAX' } as ShopInvoice;

function services(render: () => Promise<Uint8Array>): PrintRuntimeServices {
  return {
    resolveDirectPrinterConfig: () => ({ receipt: { mode: 'auto' }, label: {} }),
    resolveProfile: (kind) => ({ kind, printerName: 'POS-80' }),
    isLabelDirectConfigured: () => false,
    isCardPrintEnabled: () => false,
    resolveNativePaymentQrEnabled: () => false,
    renderPreviewReceipt: render,
    renderCanvasReceipt: render,
    resetCaptureMount: () => undefined,
    printReceiptViaBrowser: async () => undefined,
    buildReceiptDocument: () => ({ layout: { paper: '80mm' } }),
    printInvoiceViaBrowser: async (_input, { onComplete }) => onComplete?.(),
    buildInvoicePdf: async () => new Uint8Array(),
  };
}

type PrintApi = { printInvoice: (o?: ShopInvoicePrintOverrides) => Promise<unknown>; printing: boolean };
let api: PrintApi | null = null;
const keepApi = (next: PrintApi) => {
  api = next;
};

function Harness({ onApi }: { onApi: (api: PrintApi) => void }) {
  const print = useShopInvoicePrint({ invoice: bill, paperSize: '80mm' });
  useEffect(() => onApi(print));
  const { PrintLayer } = print;
  return <PrintLayer />;
}

afterEach(() => {
  removeFakeShell();
  setDefaultPrintRuntimeServices(null);
  resetPrintGuard();
});

describe('bill page print action', () => {
  it('shows the printing notice, refuses a second print meanwhile, and ends the mark', async () => {
    installFakeShell();
    let release: () => void = () => undefined;
    setDefaultPrintRuntimeServices(services(() => new Promise((resolve) => (release = () => resolve(Uint8Array.of(1))))));
    render(<ToastProvider><Harness onApi={keepApi} /></ToastProvider>);
    let first: Promise<unknown> = Promise.resolve();
    act(() => {
      first = api!.printInvoice();
    });
    expect(await screen.findByText('Printing bill…')).toBeTruthy();
    await act(async () => {
      await api!.printInvoice();
    });
    expect(screen.getByText('Print in progress')).toBeTruthy();
    expect(screen.getByText('Wait for the current bill to finish printing, then try again.')).toBeTruthy();
    await act(async () => {
      release();
      await first;
    });
    expect(screen.queryByText('Printing bill…')).toBeNull();
    await act(async () => {
      await api!.printInvoice();
    });
    expect(screen.getByText('This bill was just printed — wait a few seconds to print again.')).toBeTruthy();
  });

  it('shows the failure text and frees the action', async () => {
    installFakeShell({ print_raw_spooler: () => Promise.reject('Could not open printer "POS-80" (2)') });
    setDefaultPrintRuntimeServices(services(async () => Uint8Array.of(1)));
    render(<ToastProvider><Harness onApi={keepApi} /></ToastProvider>);
    await act(async () => {
      await api!.printInvoice();
    });
    expect(screen.getByText('Print failed')).toBeTruthy();
    expect(screen.getByText('Could not open printer "POS-80" (2)')).toBeTruthy();
    expect(api!.printing).toBe(false);
  });

  it('tells the cashier when a roll bill went to the print dialog', async () => {
    setDefaultPrintRuntimeServices(services(async () => Uint8Array.of(1)));
    render(<ToastProvider><Harness onApi={keepApi} /></ToastProvider>);
    await act(async () => {
      await api!.printInvoice();
    });
    expect(screen.getByText('Opened browser print')).toBeTruthy();
  });
});
