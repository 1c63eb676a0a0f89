import { rupeesToPaise } from '@/foundation/money';

/** The food-delivery aggregators a restaurant's online orders come through. */
export const DELIVERY_CHANNELS = ['SWIGGY', 'ZOMATO', 'OTHER_AGGREGATOR'] as const;
export type DeliveryChannel = (typeof DELIVERY_CHANNELS)[number];

/** "OTHER_AGGREGATOR" → "OTHER AGGREGATOR". */
export function channelLabel(channel: string): string {
  return channel.replace(/_/g, ' ');
}

/** A restaurant by its sector or by naming RESTAURANT among the shop's business types. */
export function isRestaurantShop(sector: string | null | undefined, settings: unknown): boolean {
  if (sector === 'RESTAURANT') return true;
  const types = (settings as { shop?: { businessTypes?: unknown } } | null | undefined)?.shop?.businessTypes;
  return Array.isArray(types) && types.includes('RESTAURANT');
}

export interface PayoutForm {
  channel: DeliveryChannel;
  periodStart: string;
  periodEnd: string;
  grossRupees: string;
  commissionRupees: string;
  netRupees: string;
}

/** Gross and net are needed; a blank commission is none. */
export function payoutReady(form: PayoutForm): boolean {
  return form.grossRupees.trim() !== '' && form.netRupees.trim() !== '';
}

/** What the cloud takes for a payout record: each amount in paise, round(100 × rupees). */
export function payoutBody(form: PayoutForm) {
  const paise = (rupees: string) => Number(rupeesToPaise(rupees.trim() === '' ? '0' : rupees));
  return {
    channel: form.channel,
    periodStart: form.periodStart,
    periodEnd: form.periodEnd,
    grossPaise: paise(form.grossRupees),
    commissionPaise: paise(form.commissionRupees),
    netPayoutPaise: paise(form.netRupees),
  };
}

export interface ChannelSettingsForm {
  swiggyCommissionPercent: string;
  zomatoCommissionPercent: string;
  packagingRupees: string;
}

/** The three settings as the cloud takes them, or the first field out of bounds. */
export function channelSettingsBody(form: ChannelSettingsForm): { ok: true; body: { swiggyCommissionPercent: number; zomatoCommissionPercent: number; packagingChargePaise: number } } | { ok: false; error: string } {
  const percent = (text: string) => (text.trim() === '' ? Number.NaN : Number(text));
  const swiggy = percent(form.swiggyCommissionPercent);
  const zomato = percent(form.zomatoCommissionPercent);
  if (!(swiggy >= 0 && swiggy <= 100)) return { ok: false, error: 'Swiggy commission % must be between 0 and 100' };
  if (!(zomato >= 0 && zomato <= 100)) return { ok: false, error: 'Zomato commission % must be between 0 and 100' };
  const packagingText = form.packagingRupees.trim().replace(/,/g, '');
  const packagingRupees = packagingText === '' ? 0 : Number(packagingText);
  if (!(packagingRupees >= 0) || !Number.isFinite(packagingRupees)) return { ok: false, error: 'Packaging charge (₹) must be an amount of at least 0' };
  const packaging = rupeesToPaise(packagingText === '' ? '0' : packagingText);
  return { ok: true, body: { swiggyCommissionPercent: swiggy, zomatoCommissionPercent: zomato, packagingChargePaise: Number(packaging) } };
}
