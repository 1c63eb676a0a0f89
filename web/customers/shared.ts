import { isApiClientError } from '@/foundation/api';

/** The cloud's own sentence for a failure, else the page's. */
export function errorText(error: unknown, fallback: string): string {
  if (isApiClientError(error) && error.message.trim() !== '') return error.message;
  return fallback;
}

/** A client identifier for one tap: the write and its retries carry it, so it counts once. */
export function newClientId(): string {
  const uuid = globalThis.crypto?.randomUUID;
  if (typeof uuid === 'function') return uuid.call(globalThis.crypto);
  return `kx-${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export function formatDay(iso: string | null | undefined): string {
  if (!iso) return '—';
  const at = new Date(iso);
  return Number.isNaN(at.getTime()) ? '—' : at.toLocaleDateString('en-IN');
}
