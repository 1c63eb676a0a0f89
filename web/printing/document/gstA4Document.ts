import { round2, subtractAmount, sumAmounts, toDecimal } from '@/foundation/money';
import { orgTimezone } from '@/foundation/format';
import type { InvoicePricing } from '@/counter/pricing';
import type { ShopInvoice, ShopInvoiceItem } from '@/counter/invoice';
import { isValidUpiVpa } from '@/counter/payment';
import { DEFAULT_UPI_QR_LABEL, type ShopInvoiceTemplate } from '@/counter/settings';
import { variantSubtitleForInvoice } from '@/inventory/variants';
import { invoiceUpiPayAmountRupees, receiptBillTotalRupees, receiptLinePayAmounts, reconciledReceiptPricing } from './billAmounts';
import { buildUpiUri } from '@/counter/payment';
import { ensureReceiptTermsIncludeEoe, rupeesInWords } from './receiptTexts';

export interface GstA4DocumentInput {
  invoice: ShopInvoice;
  template: ShopInvoiceTemplate;
  duplicateCopy?: boolean;
  paperSize?: 'A4' | 'A4_HALF' | string;
  /** Draws a QR code as SVG markup; the document leaves the QR out without one. */
  renderQrSvg?: (value: string, sizePx: number) => string;
}

export interface GstA4Document {
  html: string;
  /** The invoice's own markup and styles, for a preview inside a page. */
  bodyHtml: string;
  grandTotalRupees: number;
}

const EXCHANGE_IN = 'EXCHANGE_IN';

function esc(value: unknown): string {
  return String(value ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

const numberFormat = new Intl.NumberFormat('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

function money(value: number): string {
  return numberFormat.format(round2(value));
}

function qtyText(qty: number): string {
  return Math.abs(qty - Math.round(qty)) < 0.0005 ? String(Math.round(qty)) : toDecimal(qty).toDecimalPlaces(3).toString();
}

function datedText(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString('en-IN', { timeZone: orgTimezone(null), day: '2-digit', month: '2-digit', year: 'numeric' });
}

interface A4Line {
  description: string;
  hsn: string;
  qty: number;
  unit: string;
  price: number;
  amount: number;
}

function splitLines(invoice: ShopInvoice): { main: ShopInvoiceItem[]; returned: ShopInvoiceItem[]; mainIndexes: number[] } {
  const replacements = invoice.replacementItems ?? [];
  const hasRole = invoice.items.some((item) => item.lineRole === EXCHANGE_IN);
  if (invoice.documentKind === 'EXCHANGE_INVOICE' && !hasRole && replacements.length) {
    return { main: invoice.items, returned: replacements, mainIndexes: invoice.items.map((_, i) => i) };
  }
  const mainIndexes = invoice.items.flatMap((item, i) => (item.lineRole === EXCHANGE_IN ? [] : [i]));
  return {
    main: mainIndexes.map((i) => invoice.items[i] as ShopInvoiceItem),
    returned: [...invoice.items.filter((item) => item.lineRole === EXCHANGE_IN), ...(hasRole ? [] : replacements)],
    mainIndexes,
  };
}

function describe(item: ShopInvoiceItem, template: ShopInvoiceTemplate, pricing: InvoicePricing, payDiffers: boolean): string {
  let text = item.name.replace(/\s+/g, ' ').trim();
  const subtitle = variantSubtitleForInvoice(item, template.showLineSize).trim();
  if (subtitle && subtitle.toLowerCase() !== text.toLowerCase()) text += ` \u2014 ${subtitle}`;
  if (!template.wholesaleGstLineLayout && template.wholesaleShowPartColumn && item.sku?.trim()) {
    text += ` (${template.wholesalePartColumnLabel || 'Part No.'}: ${item.sku.trim()})`;
  }
  const membership = pricing.membershipDiscountLabel?.trim();
  if (payDiffers && membership) text += ` (${membership})`;
  return text;
}

function itemTable(lines: A4Line[], head: string, tag: string | null): string {
  const rows = lines
    .map(
      (line, i) =>
        `<tr><td class="c">${i + 1}</td><td>${esc(line.description)}</td><td class="c">${esc(line.hsn)}</td>` +
        `<td class="r">${esc(qtyText(line.qty))}</td><td class="c">${esc(line.unit)}</td><td class="r">${money(line.price)}</td>` +
        `<td class="r">${money(line.amount)}</td></tr>`,
    )
    .join('');
  return (
    `<table class="items">${tag ? `<caption>${esc(tag)}</caption>` : ''}<colgroup><col style="width:5%"><col style="width:41%">` +
    `<col style="width:12%"><col style="width:8%"><col style="width:8%"><col style="width:12%"><col style="width:14%"></colgroup>` +
    `<thead><tr><th>S.N</th><th>${esc(head)}</th><th>HSN/SAC<br>Code</th><th>Qty.</th><th>Unit</th><th>Price</th><th>Amount(\u20b9)</th></tr></thead>` +
    `<tbody>${rows}`
  );
}

const GST_A4_STYLES = `
.kx-gst-a4{box-sizing:border-box;width:794px;background:#fff;color:#000;font-family:"Liberation Sans","Noto Sans",Arial,sans-serif;font-size:11px;line-height:1.3;padding:12px;border:1px solid #000}
.kx-gst-a4 *{box-sizing:border-box}
.kx-gst-a4 .top{display:flex;justify-content:space-between;font-weight:700}
.kx-gst-a4 .centre{text-align:center;border-bottom:1px solid #000;padding-bottom:4px}
.kx-gst-a4 .centre .logo{display:block;margin:0 auto 4px;max-width:160px;max-height:64px;object-fit:contain}
.kx-gst-a4.half .centre .logo{max-height:40px}
.kx-gst-a4 .centre .t{font-weight:700;font-size:13px;text-decoration:underline}
.kx-gst-a4 .centre .n{font-weight:700;font-size:18px;text-transform:uppercase}
.kx-gst-a4 .fields{display:grid;grid-template-columns:1fr 1fr;border-bottom:1px solid #000}
.kx-gst-a4 .fields>div{padding:4px;display:grid;grid-template-columns:120px 1fr;row-gap:1px}
.kx-gst-a4 .fields>div+div{border-left:1px solid #000}
.kx-gst-a4 .party{display:grid;grid-template-columns:1fr 1fr;border-bottom:1px solid #000}
.kx-gst-a4 .party>div{padding:4px}
.kx-gst-a4 .party>div+div{border-left:1px solid #000}
.kx-gst-a4 table{width:100%;border-collapse:collapse;table-layout:fixed}
.kx-gst-a4 th,.kx-gst-a4 td{border:1px solid #000;padding:2px 4px;vertical-align:top;word-break:break-word}
.kx-gst-a4 th{font-weight:700;text-align:center}
.kx-gst-a4 caption{text-align:left;font-weight:700;padding:2px 0}
.kx-gst-a4 .r{text-align:right}.kx-gst-a4 .c{text-align:center}.kx-gst-a4 .b{font-weight:700}
.kx-gst-a4 .filler td{border-top:0;border-bottom:0}
.kx-gst-a4 .words{padding:4px;border:1px solid #000;border-top:0;font-weight:700}
.kx-gst-a4 .bank{display:flex;justify-content:space-between;gap:8px;padding:4px;border:1px solid #000;border-top:0}
.kx-gst-a4 .qr{text-align:center;font-size:9px}
.kx-gst-a4 .foot{display:grid;grid-template-columns:1.4fr 1fr 1fr;border:1px solid #000;border-top:0}
.kx-gst-a4 .foot>div{padding:4px;min-height:var(--gst-a4-footer-height,86px)}
.kx-gst-a4 .foot>div+div{border-left:1px solid #000}
.kx-gst-a4 .sign{display:flex;flex-direction:column;justify-content:space-between;text-align:right}
.kx-gst-a4.half{font-size:9.5px;padding:8px}
`;

/** The GST tax invoice of a bill on A4 or half A4, as an HTML document. */
export function buildGstA4Document(input: GstA4DocumentInput): GstA4Document {
  const { invoice, template } = input;
  const half = input.paperSize === 'A4_HALF';
  const pricing = reconciledReceiptPricing(invoice);
  const linePay = receiptLinePayAmounts(invoice, pricing);
  const { main, returned, mainIndexes } = splitLines(invoice);
  const mainLines: A4Line[] = main.map((item, k) => {
    const gross = round2(toDecimal(item.qty).times(item.priceRupees));
    const pay = linePay[mainIndexes[k] ?? k] ?? gross;
    const differs = Math.abs(pay - gross) > 0.004;
    return {
      description: describe(item, template, pricing, differs),
      hsn: item.hsnSac?.trim() || '\u2014',
      qty: item.qty,
      unit: item.unit?.trim() || 'Nos',
      price: differs || !item.qty ? item.priceRupees : round2(toDecimal(pay).dividedBy(item.qty)),
      amount: pay,
    };
  });
  const returnedLines: A4Line[] = returned.map((item) => ({
    description: describe(item, template, pricing, false),
    hsn: item.hsnSac?.trim() || '\u2014',
    qty: item.qty,
    unit: item.unit?.trim() || 'Nos',
    price: item.priceRupees,
    amount: round2(toDecimal(item.qty).times(item.priceRupees)),
  }));
  const subtotal = round2(subtractAmount(sumAmounts(mainLines.map((l) => l.amount)), sumAmounts(returnedLines.map((l) => l.amount))));
  const gst = pricing.gstRupees ?? 0;
  // The grand total is what the bill charged, as on the receipt.
  const grandTotal = invoice.pricing ? receiptBillTotalRupees(invoice, pricing) : round2(toDecimal(subtotal).plus(gst));
  const igst = pricing.igstRupees ?? 0;
  const inter = igst > 0.004;
  const rate = pricing.taxRatePercent || template.defaultTaxRatePercent || 0;
  const allItems = [...main, ...returned];
  const qtySum = allItems.reduce((sum, item) => sum + Math.abs(item.qty), 0);
  const firstUnit = allItems.find((item) => item.unit?.trim())?.unit?.trim() || 'Nos';
  const qtySummary = `${qtyText(qtySum)} ${firstUnit}`;

  const calc: string[] = [];
  const calcRow = (label: string, note: string, amount: string, bold = false) =>
    calc.push(`<tr class="${bold ? 'b' : ''}"><td></td><td class="r">${esc(label)}</td><td class="c">${esc(note)}</td><td></td><td></td><td></td><td class="r">${amount}</td></tr>`);
  calcRow('', '', money(pricing.taxableRupees || subtotal));
  if (gst > 0.0005 || igst > 0.0005) {
    if (inter) calcRow('Add : IGST', `@ ${rate} %`, money(igst || gst));
    else {
      calcRow('Add : CGST', `@ ${rate / 2} %`, money(pricing.cgstRupees ?? gst / 2));
      calcRow('Add : SGST', `@ ${rate / 2} %`, money(pricing.sgstRupees ?? gst - gst / 2));
    }
  }
  const less = pricing.storeDiscountRupees ?? pricing.discountRupees ?? 0;
  // Only a discount taken off after tax is a row of its own; one inside the taxable value is not taken off twice.
  const afterTax = pricing.storeDiscountBeforeTax !== true && (pricing.manualDiscountMode === 'rupees' || pricing.discountBasis === 'total');
  if (less > 0.0005 && afterTax) calcRow('Less', '', `-${money(less)}`);
  if (Math.abs(pricing.roundOffRupees ?? 0) > 0.0005) calcRow('Round Off', '', money(pricing.roundOffRupees));
  calcRow(`Grand Total`, qtySummary, money(grandTotal), true);

  const mainTable =
    itemTable(mainLines, 'Description of Goods', null) +
    `<tr class="filler"><td style="height:var(--gst-a4-filler-height,${half ? 24 : 120}px)"></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>` +
    calc.join('') +
    '</tbody></table>';
  const returnedTable = returnedLines.length
    ? itemTable(returnedLines, 'Description of Goods (Returned)', 'Exchange') + '</tbody></table>'
    : '';

  const taxLines = (pricing.taxLines ?? []).filter((line) => line.gstRupees > 0.0005 || line.taxableRupees > 0.0005);
  let hsnTable = '';
  if (taxLines.length && taxLines.some((line) => line.gstRupees > 0.0005)) {
    const byHsn = new Map<string, { rate: number; taxable: number; cgst: number; sgst: number; total: number }>();
    for (const line of taxLines) {
      const key = `${line.hsnSac?.trim() || '\u2014'}|${line.taxRatePercent}`;
      const row = byHsn.get(key) ?? { rate: line.taxRatePercent, taxable: 0, cgst: 0, sgst: 0, total: 0 };
      row.taxable = round2(row.taxable + line.taxableRupees);
      row.cgst = round2(row.cgst + line.cgstRupees);
      row.sgst = round2(row.sgst + line.sgstRupees);
      row.total = round2(row.total + line.gstRupees);
      byHsn.set(key, row);
    }
    hsnTable =
      '<table class="hsn"><thead><tr><th>HSN/SAC</th><th>Tax Rate</th><th>Taxable Amt.</th><th>CGST Amt.</th><th>SGST Amt.</th><th>Total Tax</th></tr></thead><tbody>' +
      [...byHsn.entries()]
        .map(([key, row]) => {
          const hsn = key.split('|')[0] ?? '\u2014';
          return `<tr><td class="c">${esc(hsn)}</td><td class="c">${row.rate}%</td><td class="r">${money(row.taxable)}</td><td class="r">${inter ? '\u2014' : money(row.cgst)}</td><td class="r">${inter ? '\u2014' : money(row.sgst)}</td><td class="r">${money(row.total)}</td></tr>`;
        })
        .join('') +
      '</tbody></table>';
  }

  const vpa = (invoice.upiVpa ?? pricing.upiVpa ?? '').trim();
  const qrSize = half ? 36 : 44;
  const renderQr = input.renderQrSvg;
  let paymentQr = '';
  if (renderQr && vpa && isValidUpiVpa(vpa) && invoice.showUpiQr !== false && invoice.documentKind !== 'CREDIT_NOTE') {
    const uri = buildUpiUri({
      vpa,
      payeeName: invoice.upiPayeeName?.trim() || invoice.orgName,
      amountRupees: invoiceUpiPayAmountRupees(invoice),
      note: invoice.billNumber,
    });
    const svg = renderQr(uri, half ? 72 : 88).replace(/width="\d+" height="\d+"/, `width="${qrSize}" height="${qrSize}"`);
    paymentQr = `<div class="qr invoice-upi">${esc(invoice.upiQrLabel?.trim() || DEFAULT_UPI_QR_LABEL)}${svg}${esc(vpa)}</div>`;
  }
  const irn = invoice.einvoice?.signedQr && renderQr
    ? `<div class="qr invoice-irn-qr">GST e-Invoice QR${renderQr(invoice.einvoice.signedQr, half ? 72 : 88).replace(/width="\d+" height="\d+"/, `width="${qrSize}" height="${qrSize}"`)}${esc(invoice.einvoice.irn ?? '')}</div>`
    : '';
  const hasBank = Boolean(template.bankAccountNo || template.bankIfsc || template.bankName);
  const bank =
    hasBank || paymentQr || irn
      ? `<div class="bank"><div><div class="b">Bank Details :</div><div>A/C NO. : ${esc(template.bankAccountNo ?? '')}</div>` +
        `<div>IFSC CODE : ${esc(template.bankIfsc ?? '')}</div><div>BANK NAME : ${esc(template.bankName ?? '')}</div></div>` +
        `<div style="display:flex;gap:8px">${paymentQr}${irn}</div></div>`
      : '';

  const termsLines = ensureReceiptTermsIncludeEoe(template.termsText)
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean);
  const terms = termsLines.map((line, i) => `<div>${i === 0 ? '' : `${i}. `}${esc(line)}</div>`).join('');
  const customer = invoice.customerName?.trim() || 'Walk-in Customer';
  const party = (title: string) =>
    `<div><div class="b">${title}</div><div class="b">${esc(customer)}</div><div>Party PAN : </div><div>GSTIN / UIN : ${esc(invoice.customerGstin ?? '')}</div></div>`;
  // The shop's logo heads the tax invoice as it heads the receipt; it loads without credentials.
  const logo =
    template.showLogo && template.logoUrl
      ? `<img class="logo invoice-logo" src="${esc(template.logoUrl)}" alt="" crossorigin="anonymous">`
      : '';
  const state = pricing.buyerStateCode || pricing.placeOfSupply || template.placeOfSupplyStateCode;
  const exchangeBill = invoice.originalBillNumber || invoice.exchangeSourceBillNumber;
  const field = (label: string, value: string) => `<span>${esc(label)}</span><span>: ${esc(value)}</span>`;

  const bodyHtml =
    `<style>${GST_A4_STYLES}</style><div class="kx-gst-a4${half ? ' half kx-gst-a4-half' : ''}">` +
    `<div class="top"><span>GSTIN : ${esc(template.gstin ?? '')}</span><span>${input.duplicateCopy ? 'Duplicate Copy' : 'Original Copy'}</span></div>` +
    `<div class="centre">${logo}<div class="t">TAX INVOICE</div><div class="n">${esc(template.displayName)}</div>` +
    `<div>${esc(template.address ?? '')}</div>${template.email ? `<div>email : ${esc(template.email)}</div>` : ''}</div>` +
    `<div class="fields"><div>${field('Invoice No.', invoice.billNumber || 'DRAFT')}${field('Dated', datedText(invoice.createdAt))}` +
    `${field('Place of Supply', state ? `State (${state})` : '\u2014')}${field('Reverse Charge', 'N')}` +
    `${exchangeBill ? field('Exchange bill no.', exchangeBill) : ''}</div>` +
    `<div>${field('GR/RR No.', '')}${field('Transport', '')}${field('Vehicle No.', '')}${field('Station', '')}</div></div>` +
    `<div class="party">${party('Billed to :')}${party('Shipped to :')}</div>` +
    mainTable +
    returnedTable +
    hsnTable +
    `<div class="words">${esc(rupeesInWords(grandTotal))}</div>` +
    bank +
    `<div class="foot"><div><div class="b">Terms &amp; Conditions</div>${terms}</div><div>Receiver's Signature :</div>` +
    `<div class="sign"><span class="b">for ${esc(template.displayName)}</span><span>Authorised Signatory</span></div></div></div>`;

  const html = `<!doctype html><html><head><meta charset="utf-8"><title>${esc(invoice.billNumber)}</title></head><body style="margin:0">${bodyHtml}</body></html>`;
  return { html, bodyHtml, grandTotalRupees: grandTotal };
}
