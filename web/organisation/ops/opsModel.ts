/**
 * The operator console's pure pieces: byte sizes, addresses, what the code and branch inputs
 * keep of typed text, and the WhatsApp sender request.
 */

export const OPS_SEARCH_DELAY_MS = 300;
/** The revealed user code stays on screen this long, in the page's memory only. */
export const USER_CODE_VISIBLE_MS = 10_000;
export const COPIED_FOR_MS = 2_000;
export const USER_CODE_MAX = 32;
export const BRANCH_CODE_MAX = 6;
export const DEFAULT_TEMPLATE_NAME = 'dravelle_shop_invoice';
export const DEFAULT_TEMPLATE_LANGUAGE = 'en';

export const OPS_PATHS = {
  summary: '/api/v1/ops/summary',
  organizations: (q: string) => `/api/v1/ops/organizations?q=${encodeURIComponent(q.trim())}`,
  organization: (id: string) => `/api/v1/ops/organizations/${encodeURIComponent(id)}`,
  whatsapp: (id: string) => `/api/v1/ops/organizations/${encodeURIComponent(id)}/whatsapp`,
  users: (q: string) => `/api/v1/ops/users?q=${encodeURIComponent(q.trim())}`,
  me: '/api/v1/auth/me',
} as const;

const GIB = 1024 ** 3;
const MIB = 1024 ** 2;

/** "1.5 GB" from 2^30 bytes up, whole "MB" from 2^20 up, else the bytes. */
export function formatBytes(bytes: number): string {
  const value = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (value >= GIB) return `${(value / GIB).toFixed(1)} GB`;
  if (value >= MIB) return `${Math.floor(value / MIB)} MB`;
  return `${Math.floor(value)} B`;
}

/** The organisations list searched for `q` (the list itself when blank). */
export function opsCustomersHref(q: string): string {
  const text = q.trim();
  return text === '' ? '/ops/customers' : `/ops/customers?q=${encodeURIComponent(text)}`;
}

export function opsCustomerHref(id: string): string {
  return `/ops/customers/${encodeURIComponent(id)}`;
}

export function sanitizeUserCodeInput(text: string): string {
  return text.toUpperCase().replace(/\s+/g, '').slice(0, USER_CODE_MAX);
}

export function sanitizeBranchCodeInput(text: string): string {
  return text.toUpperCase().replace(/\s+/g, '').slice(0, BRANCH_CODE_MAX);
}

export interface WhatsAppForm {
  wabaId: string;
  phoneNumberId: string;
  accessToken: string;
  templateName: string;
  templateLanguage: string;
  displaySenderLabel: string;
  enabled: boolean;
  autoSendInvoices: boolean;
}

const blankAsNull = (text: string) => (text.trim() === '' ? null : text.trim());

/** The PUT body: texts trimmed, blanks as null or their defaults, the token only when one was typed. */
export function whatsappPutBody(form: WhatsAppForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    wabaId: blankAsNull(form.wabaId),
    phoneNumberId: blankAsNull(form.phoneNumberId),
    templateName: form.templateName.trim() || DEFAULT_TEMPLATE_NAME,
    templateLanguage: form.templateLanguage.trim() || DEFAULT_TEMPLATE_LANGUAGE,
    displaySenderLabel: blankAsNull(form.displaySenderLabel),
    enabled: form.enabled,
    autoSendInvoices: form.autoSendInvoices,
  };
  if (form.accessToken.trim() !== '') body.accessToken = form.accessToken.trim();
  return body;
}

/** A status or role as the cloud writes it ("NO_ORGANIZATION") in plain words ("No organization"). */
export function readableCode(code: string | null | undefined): string {
  const words = (code ?? '').trim().replace(/_/g, ' ').toLowerCase();
  return words === '' ? '—' : words.charAt(0).toUpperCase() + words.slice(1);
}

/** The users list's badge: a suspended organisation stands out, a person with none is only marked. */
export function userStatusVariant(status: string): 'secondary' | 'outline' | 'destructive' {
  if (status === 'ACTIVE') return 'secondary';
  return status === 'NO_ORGANIZATION' ? 'outline' : 'destructive';
}

export function formatDate(iso: unknown): string {
  if (typeof iso !== 'string' || iso === '') return '—';
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? '—' : date.toLocaleDateString('en-IN');
}

export function formatTime(iso: unknown): string {
  if (typeof iso !== 'string' || iso === '') return '—';
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? '—' : date.toLocaleString('en-IN');
}

/** The user's failure text, or the fallback when it has none. */
export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message.trim() !== '' ? error.message : fallback;
}

/** Copies text: the clipboard interface first (the shell's pages are a secure context), else the old command. */
export async function copyText(text: string): Promise<boolean> {
  try {
    if (typeof navigator !== 'undefined' && navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // Fall through to the older way.
  }
  if (typeof document === 'undefined') return false;
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  let copied = false;
  try {
    copied = document.execCommand('copy');
  } catch {
    copied = false;
  }
  area.remove();
  return copied;
}
