/** How a bill's WhatsApp delivery stands, as the cloud reports it. */
export interface WhatsAppDelivery {
  log?: { status?: string | null } | null;
  resend?: { allowed?: boolean; reason?: string | null; nextResendAt?: string | null; sentCount?: number | null } | null;
}

export const WHATSAPP_POLL_MS = 15_000;
export const WHATSAPP_COOLDOWN_REFRESH_MS = 30_000;

function sentBefore(delivery: WhatsAppDelivery | null | undefined): boolean {
  return (delivery?.resend?.sentCount ?? 0) > 0 || Boolean(delivery?.log?.status);
}

function failed(delivery: WhatsAppDelivery | null | undefined): boolean {
  return (delivery?.log?.status ?? '').toUpperCase() === 'FAILED';
}

/** The button and the body it posts: a bill sent before, or whose delivery failed, is resent. */
export function whatsappAction(delivery: WhatsAppDelivery | null | undefined): { label: 'WhatsApp' | 'Resend WA'; body: { retry?: true } } {
  return sentBefore(delivery) || failed(delivery) ? { label: 'Resend WA', body: { retry: true } } : { label: 'WhatsApp', body: {} };
}

export function whatsappQueuedToast(delivery: WhatsAppDelivery | null | undefined): { title: string; description: string } {
  if (failed(delivery)) return { title: 'WhatsApp resend queued', description: 'Retrying delivery via Cloud API.' };
  if (sentBefore(delivery)) return { title: 'WhatsApp resend queued', description: 'Invoice PDF will be sent again on WhatsApp.' };
  return { title: 'WhatsApp send queued', description: 'Invoice PDF will be sent to the customer on WhatsApp.' };
}

/** While a resend waits: "Available in about <n> minutes" (rounded up), else the cooldown rule; null when allowed. */
export function whatsappCooldownText(delivery: WhatsAppDelivery | null | undefined, now: number = Date.now()): string | null {
  const resend = delivery?.resend;
  if (!resend || resend.allowed !== false) return null;
  const at = resend.nextResendAt ? Date.parse(resend.nextResendAt) : Number.NaN;
  if (Number.isFinite(at)) {
    const minutes = Math.max(1, Math.ceil((at - now) / 60_000));
    return minutes === 1 ? 'Available in about 1 minute' : `Available in about ${minutes} minutes`;
  }
  return 'WhatsApp resend is on cooldown (5 / 10 / 15 min between sends).';
}
