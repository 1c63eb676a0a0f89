import { Badge } from '@/foundation/ui';

type Look = 'secondary' | 'filled' | 'red';

const STATUSES: Record<string, { text: string; look: Look }> = {
  QUEUED: { text: 'WhatsApp queued', look: 'secondary' },
  SUBMITTED: { text: 'WhatsApp sent', look: 'secondary' },
  SENT: { text: 'WhatsApp sent', look: 'secondary' },
  DELIVERED: { text: 'Delivered', look: 'filled' },
  READ: { text: 'Read', look: 'filled' },
  FAILED: { text: 'WhatsApp failed', look: 'red' },
};

/** A message status as its badge: text and look; another status as it is; none, nothing. */
export function whatsAppStatusLook(status: string | null | undefined): { text: string; look: Look } | null {
  if (!status) return null;
  return STATUSES[status] ?? { text: status, look: 'secondary' };
}

const VARIANT = { secondary: 'secondary', filled: 'default', red: 'destructive' } as const;

export function WhatsAppStatusBadge({ status }: { status: string | null | undefined }) {
  const look = whatsAppStatusLook(status);
  if (!look) return null;
  return (
    <Badge variant={VARIANT[look.look]} data-look={look.look}>
      {look.text}
    </Badge>
  );
}
