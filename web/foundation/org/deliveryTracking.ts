/**
 * The organisation's delivery presets, kept in its settings under `deliveries`. Read leniently:
 * a hand-edited or older settings object still gives clean lists.
 */

export interface DeliveryTrackingSettings {
  courierTrackingEnabled: boolean;
  deliveryServices: string[];
  courierServices: string[];
  orderSources: string[];
}

function cleanList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const out: string[] = [];
  for (const item of value) {
    if (typeof item !== 'string') continue;
    const text = item.trim();
    const key = text.toLocaleLowerCase('en-IN');
    if (text === '' || seen.has(key)) continue;
    seen.add(key);
    out.push(text);
  }
  return out;
}

export function getDeliveryTrackingSettings(settings: unknown): DeliveryTrackingSettings {
  const raw =
    settings !== null && typeof settings === 'object' ? (settings as { deliveries?: unknown }).deliveries : undefined;
  const d = raw !== null && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  return {
    courierTrackingEnabled: d.courierTrackingEnabled === true,
    deliveryServices: cleanList(d.deliveryServices),
    courierServices: cleanList(d.courierServices),
    orderSources: cleanList(d.orderSources),
  };
}
