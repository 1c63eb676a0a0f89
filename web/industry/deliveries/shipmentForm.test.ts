import { describe, expect, it } from 'vitest';
import { EMPTY_SHIPMENT_FORM, prefillLineText, shipmentFormBody, shipmentFormReady, withPrefill, type SalePrefill } from './shipmentForm';

const typed = { ...EMPTY_SHIPMENT_FORM, customerName: ' Asha ', address: '4 Station Road', courierService: ' DTDC ', scheduledDay: '2026-03-09' };

describe('shipment form', () => {
  it('sends texts trimmed, blanks left out when creating and cleared when editing, days as local noon', () => {
    const created = shipmentFormBody(typed, true);
    expect(created).toMatchObject({ customerName: 'Asha', courierService: 'DTDC', scheduledAt: new Date(2026, 2, 9, 12).toISOString(), dispatchedAt: null });
    expect(created).not.toHaveProperty('trackingId');
    expect(shipmentFormBody(typed, false)).toMatchObject({ trackingId: null, courierService: 'DTDC' });
  });

  it('is ready with a name and an address, and when creating a linked bill or product', () => {
    expect(shipmentFormReady(typed, false)).toBe(true);
    expect(shipmentFormReady(typed, true)).toBe(false);
    expect(shipmentFormReady({ ...typed, inventoryItemId: 'inv-1' }, true)).toBe(true);
    expect(shipmentFormReady({ ...typed, address: '  ' }, false)).toBe(false);
  });

  it('takes a bill: its customer and link, the typed address when the bill has none, its one line by itself', () => {
    const prefill: SalePrefill = {
      saleId: 's1', billNumber: 'B-7', customerName: 'Ravi', customerPhone: '9876543210', customerId: 'c1', membershipNumber: 'M-1', address: null,
      lines: [{ name: 'Kurta', inventoryItemId: 'inv-9', productId: 'p9', productCategory: 'Apparel', sizeLabel: 'M', qty: 2 }],
    };
    const next = withPrefill(typed, prefill);
    expect(next).toMatchObject({ customerName: 'Ravi', address: '4 Station Road', saleId: 's1', billNumber: 'B-7', productName: 'Kurta', sizeLabel: 'M', inventoryItemId: 'inv-9' });
    const two = withPrefill(typed, { ...prefill, lines: [...prefill.lines, { ...prefill.lines[0]!, name: 'Dupatta', qty: 1, sizeLabel: null }] });
    expect(two.productName).toBe('');
    expect(prefillLineText(prefill.lines[0]!)).toBe('Kurta · M ×2');
  });
});
