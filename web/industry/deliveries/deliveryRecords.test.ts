import { describe, expect, it } from 'vitest';
import { getDeliveryTrackingSettings } from '@/foundation/org';
import {
  dayToNoonIso, deleteDialogTitle, formatDeliveryDate, deliveriesExportFileName, expectedToday, isReadyToShip, readDeliveries, riderMayFail, riderNextStep, shipmentListPath,
  shownShipments, type Delivery, type DeliveryStatus,
} from './deliveryRecords';

const base = readDeliveries([{ id: 'd', customerName: 'A', address: 'B' }])[0] as Delivery;
const row = (over: Partial<Delivery>): Delivery => ({ ...base, ...over });

describe('delivery rules', () => {
  it('reads the presets cleanly', () => {
    expect(getDeliveryTrackingSettings({ deliveries: { courierTrackingEnabled: 'true', courierServices: [' Rider ', 'rider', '', 'TRACKON'], orderSources: 'x' } }))
      .toEqual({ courierTrackingEnabled: false, deliveryServices: [], courierServices: ['Rider', 'TRACKON'], orderSources: [] });
  });

  it.each<[string, Partial<Delivery>, boolean]>([
    ['courier and tracking', { courierService: 'DTDC', trackingId: 'X1', status: 'PENDING' }, true],
    ['blank tracking', { courierService: 'DTDC', trackingId: '  ', status: 'PENDING' }, false],
    ['no courier', { courierService: null, trackingId: 'X1', status: 'ASSIGNED' }, false],
    ['delivered', { courierService: 'DTDC', trackingId: 'X1', status: 'DELIVERED' }, false],
    ['cancelled', { courierService: 'DTDC', trackingId: 'X1', status: 'CANCELLED' }, false],
  ])('ready to ship: %s', (_name, over, ready) => {
    expect(isReadyToShip(row(over))).toBe(ready);
    expect(shownShipments([row(over)], 'ready_to_ship')).toHaveLength(ready ? 1 : 0);
  });

  it('names the export by the UTC day, so just after midnight in India it is still yesterday', () => {
    expect(deliveriesExportFileName(new Date('2026-01-15T20:00:00Z'))).toBe('deliveries-2026-01-15.csv');
  });

  it('shows a day without this year, and a dash for none', () => {
    const now = new Date(2026, 11, 17);
    expect(formatDeliveryDate(new Date(2026, 11, 17, 12).toISOString(), now)).toBe('17 Dec');
    expect(formatDeliveryDate(new Date(2025, 0, 5, 12).toISOString(), now)).toBe('05 Jan 2025');
    expect(formatDeliveryDate(null, now)).toBe('—');
  });

  it('sends a chosen day as its local noon', () => {
    expect(dayToNoonIso('2026-03-09')).toBe(new Date(2026, 2, 9, 12).toISOString());
    expect(dayToNoonIso('')).toBeNull();
  });

  it.each<[DeliveryStatus, string | null, boolean]>([
    ['PENDING', 'Start delivery', true], ['ASSIGNED', 'Out for delivery', true], ['OUT_FOR_DELIVERY', 'Mark delivered', true],
    ['DELIVERED', null, false], ['FAILED', null, false], ['CANCELLED', null, true],
  ])('a rider on a %s card', (status, label, mayFail) => {
    expect(riderNextStep(status)?.label ?? null).toBe(label);
    expect(riderMayFail(status)).toBe(mayFail);
  });

  it('words, queries and today', () => {
    expect([deleteDialogTitle(1), deleteDialogTitle(3)]).toEqual(['Delete 1 delivery record', 'Delete 3 delivery records']);
    expect(shipmentListPath('needs_courier')).toBe('/api/v1/deliveries?needsCourier=1');
    expect(shipmentListPath('ready_to_ship')).toBe('/api/v1/deliveries');
    expect(shipmentListPath('OUT_FOR_DELIVERY')).toBe('/api/v1/deliveries?status=OUT_FOR_DELIVERY');
    const now = new Date(2026, 0, 15, 9);
    const today = row({ id: 't', scheduledAt: new Date(2026, 0, 15, 12).toISOString() });
    const done = row({ id: 'x', scheduledAt: today.scheduledAt, status: 'DELIVERED' });
    const tomorrow = row({ id: 'm', scheduledAt: new Date(2026, 0, 16, 12).toISOString() });
    expect(expectedToday([today, done, tomorrow], now).map((r) => r.id)).toEqual(['t']);
  });
});
