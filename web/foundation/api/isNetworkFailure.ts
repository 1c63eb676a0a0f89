import { FetchTimeoutError } from './FetchTimeoutError';

const NETWORK_FAILURE_TEXTS = ['networkerror', 'load failed', 'network request failed'];

/** The request never reached an answer because the network failed (each engine words it its own way). */
export function isNetworkFailure(error: unknown): boolean {
  if (!(error instanceof Error)) return false;
  const text = error.message.trim().toLowerCase();
  return text === 'failed to fetch' || NETWORK_FAILURE_TEXTS.some((part) => text.includes(part));
}

/** A failure worth one more try of a read: a time-out or a network failure. */
export function isRetryableFailure(error: unknown): boolean {
  return error instanceof FetchTimeoutError || isNetworkFailure(error);
}
