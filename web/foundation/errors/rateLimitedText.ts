/** How long to wait, when the server said so, for a refused burst of attempts. */

function plural(count: number, unit: string): string {
  return `${count} ${unit}${count === 1 ? '' : 's'}`;
}

function retryAfterSeconds(details: unknown): number | null {
  if (typeof details !== 'object' || details === null || Array.isArray(details)) return null;
  const raw: unknown = (details as { retryAfterSec?: unknown }).retryAfterSec;
  const seconds = typeof raw === 'string' && /^\d+$/.test(raw.trim()) ? Number(raw) : raw;
  return typeof seconds === 'number' && Number.isFinite(seconds) && seconds > 0 ? Math.ceil(seconds) : null;
}

/** The text for a RATE_LIMITED refusal, or null when neither the message nor the details tell more. */
export function rateLimitedText(message: string, details: unknown): string | null {
  // Mail limits name their own remedy.
  if (message.includes('Daily email limit') || message.includes('Too many emails sent to this address')) return message;
  const seconds = retryAfterSeconds(details);
  if (seconds !== null) {
    const wait = seconds < 60 ? plural(seconds, 'second') : plural(Math.ceil(seconds / 60), 'minute');
    return `Too many attempts. Try again in ${wait}.`;
  }
  if (message.includes('Try again in')) return message.replace(/^too many requests/i, 'Too many attempts');
  return null;
}
