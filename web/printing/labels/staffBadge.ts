/** Staff ID badges for browser printing and as a PDF, two across an A4 page. */
import JsBarcode from 'jsbarcode';
import { barcodeImageMarkup } from './barcodeImage';
import { type CardDocument } from './cardDocument';
import { escapeHtml, saveHtmlFile } from './labelSheetHtml';

export const STAFF_BADGE_HTML_FILE_NAME = 'staff-attendance-barcode.html';
export const STAFF_BADGES_PDF_FILE_NAME = 'staff-attendance-barcodes.pdf';

export function staffInitials(name: string | null | undefined): string {
  const words = String(name ?? '').trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '?';
  const first = words[0] ?? '';
  if (words.length === 1) return first.slice(0, 2).toUpperCase();
  return `${first.charAt(0)}${(words[words.length - 1] ?? '').charAt(0)}`.toUpperCase();
}

function bandText(card: CardDocument): string {
  return card.fields.showOrgName && card.orgName ? card.orgName : 'Staff ID';
}

function badgeHtml(card: CardDocument): string {
  const f = card.fields;
  const photo = card.imageUrl
    ? `<img class="photo" src="${escapeHtml(card.imageUrl)}" alt="">`
    : `<div class="photo initials">${escapeHtml(staffInitials(card.staffName))}</div>`;
  const rows = [
    f.showName ? `<div class="name">${escapeHtml(card.staffName)}</div>` : '',
    f.showRole && card.roleTitle ? `<div class="role">${escapeHtml(card.roleTitle)}</div>` : '',
    f.showPhone && card.phone ? `<div class="contact">${escapeHtml(card.phone)}</div>` : '',
    f.showEmail && card.email ? `<div class="contact">${escapeHtml(card.email)}</div>` : '',
  ].join('');
  const bars = barcodeImageMarkup(card.barcode, { height: 48, barWidth: 1.4, margin: 2, fontSize: 10, code128: true });
  return `<div class="badge"><div class="band">${escapeHtml(bandText(card))}</div><div class="body">${photo}<div>${rows}</div></div><div class="bars">${bars}</div><div class="code">${escapeHtml(card.barcode)}</div></div>`;
}

export function buildStaffBadgeHtml(cards: readonly CardDocument[]): string {
  const css = `body{margin:0;font-family:Arial,Helvetica,sans-serif}.sheet{display:flex;flex-wrap:wrap;gap:4mm;padding:6mm}
.badge{width:85.6mm;border:1px solid #cbd5e1;border-radius:3mm;overflow:hidden;break-inside:avoid}
.band{background:#0f172a;color:#fff;font-size:11px;font-weight:700;text-transform:uppercase;padding:2mm 3mm}
.body{display:flex;gap:3mm;padding:3mm}.photo{width:18mm;height:18mm;object-fit:cover;border-radius:2mm}
.initials{display:flex;align-items:center;justify-content:center;background:#e2e8f0;font-weight:700;font-size:18px}
.name{font-size:15px;font-weight:700}.role{font-size:11px;color:#2563eb}.contact{font-size:10px}
.bars{text-align:center}.bars svg{max-width:100%}.code{font-family:monospace;text-align:center;font-size:10px;padding-bottom:2mm}`;
  return `<!doctype html><html><head><meta charset="utf-8"><title>Staff ID badges</title><style>${css}</style></head><body><div class="sheet">${cards
    .map(badgeHtml)
    .join('')}</div></body></html>`;
}

export function downloadStaffBadgeHtml(cards: readonly CardDocument[]): void {
  saveHtmlFile(buildStaffBadgeHtml(cards), STAFF_BADGE_HTML_FILE_NAME);
}

export function staffBadgePdfFileName(cards: readonly CardDocument[]): string {
  const name = cards.length === 1 ? (cards[0]?.staffName ?? '').trim() : '';
  return name ? `${name.replace(/\s+/g, '-').toLowerCase()}-attendance-barcode.pdf` : STAFF_BADGES_PDF_FILE_NAME;
}

function cut(text: string, max: number): string {
  return text.length > max ? text.slice(0, max) : text;
}

function loadImage(url: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = url;
  });
}

/** One badge drawn on a 540 × 312 canvas. */
async function drawBadge(card: CardDocument): Promise<string> {
  const canvas = document.createElement('canvas');
  canvas.width = 540;
  canvas.height = 312;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('Canvas is not available');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, 540, 312);
  ctx.fillStyle = '#0f172a';
  ctx.fillRect(0, 0, 540, 44);
  ctx.fillStyle = '#ffffff';
  ctx.font = 'bold 18px Arial';
  ctx.fillText(cut(bandText(card), 34), 16, 29);
  const image = card.imageUrl ? await loadImage(card.imageUrl) : null;
  if (image) {
    const side = Math.min(image.naturalWidth, image.naturalHeight);
    ctx.drawImage(image, (image.naturalWidth - side) / 2, (image.naturalHeight - side) / 2, side, side, 16, 60, 104, 104);
  } else {
    ctx.fillStyle = '#e2e8f0';
    ctx.fillRect(16, 60, 104, 104);
    ctx.fillStyle = '#0f172a';
    ctx.font = 'bold 40px Arial';
    ctx.textAlign = 'center';
    ctx.fillText(staffInitials(card.staffName), 68, 126);
    ctx.textAlign = 'left';
  }
  const f = card.fields;
  if (f.showName) {
    ctx.fillStyle = '#0f172a';
    ctx.font = 'bold 24px Arial';
    ctx.fillText(cut(card.staffName, 22), 138, 86);
  }
  let y = 114;
  if (f.showRole && card.roleTitle) {
    ctx.fillStyle = '#2563eb';
    ctx.font = '600 15px Arial';
    ctx.fillText(cut(card.roleTitle, 26), 138, y);
  }
  ctx.fillStyle = '#475569';
  ctx.font = '14px Arial';
  y += 24;
  if (f.showPhone && card.phone) {
    ctx.fillText(cut(card.phone, 30), 138, y);
    y += 20;
  }
  if (f.showEmail && card.email) ctx.fillText(cut(card.email, 30), 138, y);
  if (card.barcode) {
    const bars = document.createElement('canvas');
    JsBarcode(bars, card.barcode, { format: 'CODE128', height: 48, margin: 2, fontSize: 10, width: 1.4, displayValue: true });
    ctx.drawImage(bars, 16, 182, 508, 90);
  }
  ctx.fillStyle = '#0f172a';
  ctx.font = '12px monospace';
  ctx.textAlign = 'center';
  ctx.fillText(card.barcode, 270, 296);
  return canvas.toDataURL('image/png');
}

/** The badges on A4, 90 × 52 mm each, two across and 58 mm apart down the page. */
export async function buildStaffBadgePdf(cards: readonly CardDocument[]): Promise<{ blob: Blob; fileName: string }> {
  const { jsPDF } = await import('jspdf');
  const pdf = new jsPDF({ orientation: 'portrait', unit: 'mm', format: 'a4' });
  let y = 10;
  for (let i = 0; i < cards.length; i += 1) {
    const column = i % 2;
    if (column === 0 && i > 0) y += 58;
    if (column === 0 && y + 52 > 280) {
      pdf.addPage();
      y = 10;
    }
    pdf.addImage(await drawBadge(cards[i] as CardDocument), 'PNG', column === 0 ? 10 : 106, y, 90, 52);
  }
  return { blob: pdf.output('blob'), fileName: staffBadgePdfFileName(cards) };
}
