import { describe, expect, it } from 'vitest';
import { getDeliveryTrackingSettings } from './deliveryTracking';

describe('delivery tracking settings', () => {
  it.each<[string, unknown, ReturnType<typeof getDeliveryTrackingSettings>]>([
    ['no settings', null, { courierTrackingEnabled: false, deliveryServices: [], courierServices: [], orderSources: [] }],
    ['truthy text is not on', { deliveries: { courierTrackingEnabled: 'yes', courierServices: 'DTDC' } },
      { courierTrackingEnabled: false, deliveryServices: [], courierServices: [], orderSources: [] }],
    ['lists cleaned, first spelling kept', { deliveries: { courierTrackingEnabled: true, courierServices: [' DTDC ', 'dtdc', '', 7, 'Blue Dart'], orderSources: ['Shop'] } },
      { courierTrackingEnabled: true, deliveryServices: [], courierServices: ['DTDC', 'Blue Dart'], orderSources: ['Shop'] }],
  ])('%s', (_name, settings, expected) => {
    expect(getDeliveryTrackingSettings(settings)).toEqual(expected);
  });
});
