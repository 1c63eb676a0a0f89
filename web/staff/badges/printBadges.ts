/** "Print all" and "PDF all" for the team's attendance badges. */
import { resolveDirectPrinterConfig, LABEL_NO_BRIDGE_MESSAGE, labelPrintAllowsBrowserFallback, printerRegistry, shouldPrintLabelsViaBrowser } from '@/printing/config';
import { buildCardDocument, buildStaffBadgeHtml, buildStaffBadgePdf, buildStaffLabelBytes, fargoDocumentToBytes, type CardDocument } from '@/printing/labels';
import type { RawPrintProfile } from '@/printing/runtime';
import { DEFAULT_STAFF_BARCODE_LABEL, type StaffBadgeFields } from './badgeFields';

export interface BadgeMember {
  name: string;
  roleTitle?: string | null;
  phone?: string | null;
  email?: string | null;
  attendanceBarcode?: string | null;
  imageUrl?: string | null;
}

/** The organisation's badge field choices: all on but the e-mail unless chosen. */
export function readStaffBarcodeLabelSettings(settings: unknown): StaffBadgeFields {
  const root = typeof settings === 'object' && settings !== null ? (settings as Record<string, unknown>) : {};
  const stored = root.staffBarcodeLabel;
  const s = typeof stored === 'object' && stored !== null ? (stored as Record<string, unknown>) : {};
  return {
    showName: s.showName !== false,
    showPhone: s.showPhone !== false,
    showRole: s.showRole !== false,
    showOrgName: s.showOrgName !== false,
    showEmail: s.showEmail === true,
  };
}

function shopSettings(settings: unknown): Record<string, unknown> {
  const root = typeof settings === 'object' && settings !== null ? (settings as Record<string, unknown>) : {};
  const shop = root.shop;
  return typeof shop === 'object' && shop !== null ? (shop as Record<string, unknown>) : {};
}

export function badgeCards(members: readonly BadgeMember[], orgName: string | null, settings: unknown): CardDocument[] {
  const fields = { ...DEFAULT_STAFF_BARCODE_LABEL, ...readStaffBarcodeLabelSettings(settings) };
  return members
    .filter((m) => m.attendanceBarcode)
    .map((m) =>
      buildCardDocument({ staffName: m.name, roleTitle: m.roleTitle, phone: m.phone, email: m.email, barcode: m.attendanceBarcode, orgName, imageUrl: m.imageUrl, fields, copies: 1 }),
    );
}

export type BadgePrintRoute = 'cards' | 'no_bridge' | 'browser' | 'raw';

export interface BadgeRouteFacts {
  transportOk: boolean;
  nativeShell: boolean;
}

/** Card printer when the shop prints cards; else the label printer's road. */
export function staffBadgePrintRoute(settings: unknown, facts: BadgeRouteFacts): BadgePrintRoute {
  if (shopSettings(settings).fargoCardPrintEnabled === true) return 'cards';
  const label = resolveDirectPrinterConfig(settings).label;
  if (label.mode === 'direct' && !facts.transportOk && !facts.nativeShell) return 'no_bridge';
  if (shouldPrintLabelsViaBrowser(label, facts.transportOk, facts.nativeShell)) return 'browser';
  return 'raw';
}

export interface BadgePrintDeps extends BadgeRouteFacts {
  sendRaw(profile: RawPrintProfile, bytes: Uint8Array): Promise<void>;
  printHtml(html: string): Promise<void>;
}

/** Prints every member's badge; the number of jobs sent. Refuses with the reason when no road exists. */
export async function printStaffBadges(members: readonly BadgeMember[], orgName: string | null, settings: unknown, deps: BadgePrintDeps): Promise<number> {
  const cards = badgeCards(members, orgName, settings);
  if (cards.length === 0) return 0;
  const route = staffBadgePrintRoute(settings, deps);
  if (route === 'no_bridge') throw new Error(LABEL_NO_BRIDGE_MESSAGE);
  if (route === 'cards') {
    const profile = printerRegistry.resolve('card', settings);
    for (const card of cards) await deps.sendRaw(profile, fargoDocumentToBytes(card));
    return cards.length;
  }
  if (route === 'browser') {
    await deps.printHtml(buildStaffBadgeHtml(cards));
    return 1;
  }
  const profile = printerRegistry.resolve('label', settings);
  const bytes = buildStaffLabelBytes(profile.language ?? 'TSPL', cards.map((c) => ({ name: c.staffName, barcode: c.barcode, roleTitle: c.roleTitle, phone: c.phone })), orgName);
  try {
    await deps.sendRaw(profile, bytes);
  } catch (error) {
    if (!labelPrintAllowsBrowserFallback(resolveDirectPrinterConfig(settings).label, deps.nativeShell)) throw error;
    await deps.printHtml(buildStaffBadgeHtml(cards));
  }
  return 1;
}

export async function staffBadgesPdf(members: readonly BadgeMember[], orgName: string | null, settings: unknown): Promise<{ blob: Blob; fileName: string } | null> {
  const cards = badgeCards(members, orgName, settings);
  return cards.length === 0 ? null : buildStaffBadgePdf(cards);
}
