import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShopInvoice } from '@/counter/invoice';
import { SHELL_CONSTANTS } from '@/foundation/shell';
import { ToastProvider } from '@/foundation/ui';

const pdf = vi.hoisted(() => ({ make: null as null | (() => Promise<Blob>) }));
vi.mock('@/printing', async (original) => ({
  ...(await original<typeof import('@/printing')>()),
  ensureCapturablePreviewElement: async () => ({ element: document.createElement('div'), cleanup: () => undefined }),
  generateInvoicePdfBlob: async () => ({ blob: await pdf.make!(), fileName: 'ignored.pdf' }),
}));

import { buildInvoiceWhatsAppMessage, hasWhatsAppPhone, InvoiceShareButtons, shareInvoiceOnWhatsApp, shareInvoiceOnWhatsAppWithPdf } from './index';

interface Opened {
  href: string;
  target: string;
  download: string;
}

let opened: Opened[] = [];
const bridge = SHELL_CONSTANTS.bridgeGlobalNames[0]!;
const globals = window as unknown as Record<string, unknown>;
const links = () => opened.filter((o) => !o.download);
const downloads = () => opened.filter((o) => o.download).map((o) => o.download);
const text = (href: string) => new URL(href).searchParams.get('text');

beforeEach(() => {
  opened = [];
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    opened.push({ href: this.href, target: this.target, download: this.download });
  });
  URL.createObjectURL = vi.fn(() => 'blob:bill');
  URL.revokeObjectURL = vi.fn();
  pdf.make = async () => new Blob(['%PDF'], { type: 'application/pdf' });
});

afterEach(() => {
  vi.restoreAllMocks();
  delete globals[bridge];
  delete (navigator as unknown as Record<string, unknown>).share;
  delete (navigator as unknown as Record<string, unknown>).canShare;
});

describe('the bill in a WhatsApp message', () => {
  const base = { shopName: 'Ravi Store', totalPaise: '118000' };
  it.each([
    [
      'a bill paid in two parts',
      { ...base, billNumber: 'INV-1', customerName: 'Asha', paymentMethod: 'UPI', splitPayments: [{ method: 'CASH', amountRupees: 500 }, { method: 'UPI', amountRupees: 680 }] },
      '*Ravi Store*\nBill #INV-1\nCustomer: Asha\nTotal: ₹1,180\nPayment: CASH ₹500 + UPI ₹680\nThank you for your purchase!',
    ],
    ['no number, no customer', { ...base, billNumber: '', customerName: '  ', paymentMethod: 'CASH' }, '*Ravi Store*\nBill #Invoice\nTotal: ₹1,180\nPayment: CASH\nThank you for your purchase!'],
    [
      'a link, paise and a method with underscores',
      { ...base, totalPaise: '12345', billNumber: 'B/7', paymentMethod: 'BANK_TRANSFER_NEFT', appLink: 'https://shop.example/b/7' },
      '*Ravi Store*\nBill #B/7\nTotal: ₹123.45\nPayment: BANK TRANSFER_NEFT\nThank you for your purchase!\n\nhttps://shop.example/b/7',
    ],
    ['no method', { ...base, billNumber: 'X' }, '*Ravi Store*\nBill #X\nTotal: ₹1,180\nThank you for your purchase!'],
  ])('%s', (_label, input, expected) => {
    expect(buildInvoiceWhatsAppMessage(input)).toBe(expected);
  });

  it.each([
    ['98765 43210', '919876543210'],
    ['12345', null],
    ['+91 98765 43210', '919876543210'],
    ['', null],
    [null, null],
    ['0044 20 7946 0000', '00442079460000'],
  ])('WhatsApp number of %j is %j', (phone, expected) => {
    expect(hasWhatsAppPhone(phone)).toBe(expected);
  });
});

describe('sharing a bill with its PDF', () => {
  const pdfBlob = new Blob(['%PDF'], { type: 'application/pdf' });

  it('to a number: PDF downloaded, the chat to that number with the attach line, followed in the shell window', async () => {
    globals[bridge] = { invoke: async () => null };
    expect(await shareInvoiceOnWhatsAppWithPdf({ message: 'Hi', phone: '98765 43210', pdfBlob, fileName: 'INV-1.pdf' })).toBe('direct');
    expect(downloads()).toEqual(['INV-1.pdf']);
    expect(links()).toHaveLength(1);
    expect(links()[0]!.href.startsWith('https://wa.me/919876543210?text=')).toBe(true);
    expect(links()[0]!.target).toBe('_self');
    expect(text(links()[0]!.href)).toBe('Hi\n\n\u{1F4CE} Invoice PDF (INV-1.pdf) \u2014 please attach it here.');
  });

  it('outside the shell a same-window chat opens a new tab, so the counter is never replaced', async () => {
    await shareInvoiceOnWhatsAppWithPdf({ message: 'Hi', phone: '9876543210', pdfBlob, fileName: 'INV-1.pdf' });
    expect(links()[0]!.target).toBe('_blank');
  });

  it('without a number or share sheet: PDF downloaded and a new window to pick a contact', async () => {
    globals[bridge] = { invoke: async () => null };
    expect(await shareInvoiceOnWhatsAppWithPdf({ message: 'Hi', phone: '12345', pdfBlob, fileName: 'INV-1.pdf' })).toBe('downloaded');
    expect(downloads()).toEqual(['INV-1.pdf']);
    expect(links()[0]!.href.startsWith('https://wa.me/?text=')).toBe(true);
    expect(links()[0]!.target).toBe('_blank');
    expect(text(links()[0]!.href)).toBe('Hi\n\n\u{1F4CE} Invoice PDF saved (INV-1.pdf). Please attach it in WhatsApp.');
  });

  it('without a number, a share sheet that takes the file gets text and PDF; one that refuses falls back', async () => {
    const share = vi.fn(async () => undefined);
    Object.assign(navigator, { share, canShare: () => true });
    expect(await shareInvoiceOnWhatsAppWithPdf({ message: 'Hi', phone: null, pdfBlob, fileName: 'INV-1.pdf' })).toBe('shared');
    const data = (share.mock.calls[0] as unknown as [ShareData])[0];
    expect(data.text).toBe('Hi');
    expect(data.files?.[0]?.name).toBe('INV-1.pdf');
    expect(opened).toEqual([]);
    Object.assign(navigator, { canShare: () => false });
    expect(await shareInvoiceOnWhatsAppWithPdf({ message: 'Hi', phone: null, pdfBlob, fileName: 'INV-1.pdf' })).toBe('downloaded');
  });

  it('a PDF still being made: the chat opens inside the tap, the download follows; a failed PDF is an error', async () => {
    let finish: (blob: Blob) => void = () => undefined;
    const pending = new Promise<Blob>((resolve) => (finish = resolve));
    const done = shareInvoiceOnWhatsAppWithPdf({ message: 'Hi', phone: '9876543210', pdfBlob: pending, fileName: 'INV-1.pdf' });
    expect(links()).toHaveLength(1);
    expect(downloads()).toEqual([]);
    finish(pdfBlob);
    expect(await done).toBe('direct');
    expect(downloads()).toEqual(['INV-1.pdf']);
    await expect(shareInvoiceOnWhatsAppWithPdf({ message: 'Hi', pdfBlob: Promise.reject(new Error('no preview')), fileName: 'a.pdf' })).rejects.toThrow('no preview');
  });

  it('the message alone: to the number here, without one a new window unless asked', () => {
    globals[bridge] = { invoke: async () => null };
    shareInvoiceOnWhatsApp('Hi', '9876543210');
    shareInvoiceOnWhatsApp('Hi', null);
    shareInvoiceOnWhatsApp('Hi', '', { directToContact: true });
    expect(links().map((l) => [l.href, l.target])).toEqual([
      ['https://wa.me/919876543210?text=Hi', '_self'],
      ['https://wa.me/?text=Hi', '_blank'],
      ['https://wa.me/?text=Hi', '_self'],
    ]);
  });
});

describe('share buttons of the saved bill', () => {
  const bill = {
    orgName: 'Sharma Stores',
    billNumber: 'MB/26-27/0042',
    invoiceKind: 'TAX',
    customerName: 'Asha Rao',
    customerPhone: '98123 45678',
    paymentMethod: 'CASH',
    totalPaise: '25000',
    pricing: {},
    items: [],
  } as unknown as ShopInvoice;

  const mount = (props: Partial<Parameters<typeof InvoiceShareButtons>[0]> = {}) =>
    render(
      <ToastProvider>
        <InvoiceShareButtons invoice={bill} {...props} />
      </ToastProvider>,
    );

  it('WhatsApp to the customer: the bill\u2019s message, its PDF by bill number, and the notice', async () => {
    mount();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'WhatsApp' })));
    expect(await screen.findByText('Opening WhatsApp')).toBeTruthy();
    expect(screen.getByText('Chat opened for 98123 45678. Attach the downloaded PDF.')).toBeTruthy();
    expect(downloads()).toEqual(['MB_26-27_0042.pdf']);
    expect(text(links()[0]!.href)).toContain('*Sharma Stores*\nBill #MB/26-27/0042\nCustomer: Asha Rao\nTotal: ₹250\nPayment: CASH');
  });

  it('without a number the PDF is ready and a contact is picked; a PDF that fails says why', async () => {
    mount({ phone: null, shopName: 'Sharma Stores Main Bazaar' });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'WhatsApp' })));
    expect(await screen.findByText('PDF ready')).toBeTruthy();
    expect(screen.getByText('PDF downloaded. WhatsApp opened \u2014 pick a contact and attach the file.')).toBeTruthy();
    expect(text(links()[0]!.href)).toMatch(/^\*Sharma Stores Main Bazaar\*/);
    pdf.make = async () => {
      throw new Error('Invoice preview not found \u2014 refresh and try again');
    };
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'WhatsApp' })));
    expect(await screen.findByText('Could not share invoice')).toBeTruthy();
    expect(screen.getByText('Invoice preview not found \u2014 refresh and try again')).toBeTruthy();
  });

  it('Download PDF: downloaded by bill number, or the failure', async () => {
    mount();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Download PDF' })));
    expect(await screen.findByText('PDF downloaded')).toBeTruthy();
    expect(downloads()).toEqual(['MB_26-27_0042.pdf']);
    expect(links()).toEqual([]);
    pdf.make = async () => {
      throw 'broken';
    };
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Download PDF' })));
    expect(await screen.findByText('Could not download PDF')).toBeTruthy();
    expect(screen.getByText('Try again')).toBeTruthy();
  });
});
