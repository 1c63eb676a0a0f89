import { dayToNoonIso, isoToDay, type Delivery } from './deliveryRecords';

/** The shipment form as typed; dates are local days "YYYY-MM-DD" or "". */
export interface ShipmentForm {
  customerName: string;
  customerPhone: string;
  membershipNumber: string;
  customerId: string;
  address: string;
  pinCode: string;
  productName: string;
  productCategory: string;
  sizeLabel: string;
  inventoryItemId: string;
  saleId: string;
  billNumber: string;
  deliveryService: string;
  orderSource: string;
  courierService: string;
  trackingId: string;
  scheduledDay: string;
  dispatchedDay: string;
  deliveredDay: string;
  assignedStaffId: string;
}

export const EMPTY_SHIPMENT_FORM: Readonly<ShipmentForm> = {
  customerName: '', customerPhone: '', membershipNumber: '', customerId: '', address: '', pinCode: '', productName: '', productCategory: '',
  sizeLabel: '', inventoryItemId: '', saleId: '', billNumber: '', deliveryService: '', orderSource: '', courierService: '', trackingId: '',
  scheduledDay: '', dispatchedDay: '', deliveredDay: '', assignedStaffId: '',
};

export function shipmentFormOf(row: Delivery): ShipmentForm {
  return {
    customerName: row.customerName, customerPhone: row.customerPhone ?? '', membershipNumber: row.membershipNumber ?? '', customerId: row.customerId ?? '',
    address: row.address, pinCode: row.pinCode ?? '', productName: row.productName ?? '', productCategory: row.productCategory ?? '',
    sizeLabel: row.sizeLabel ?? '', inventoryItemId: row.inventoryItemId ?? '', saleId: row.saleId ?? '', billNumber: row.billNumber ?? '',
    deliveryService: row.deliveryService ?? '', orderSource: row.orderSource ?? '', courierService: row.courierService ?? '', trackingId: row.trackingId ?? '',
    scheduledDay: isoToDay(row.scheduledAt), dispatchedDay: isoToDay(row.dispatchedAt), deliveredDay: isoToDay(row.deliveredAt),
    assignedStaffId: row.assignedStaffId ?? '',
  };
}

const TEXT_KEYS = [
  'customerName', 'customerPhone', 'membershipNumber', 'customerId', 'address', 'pinCode', 'productName', 'productCategory', 'sizeLabel',
  'inventoryItemId', 'saleId', 'billNumber', 'deliveryService', 'orderSource', 'courierService', 'trackingId', 'assignedStaffId',
] as const;

export function shipmentFormReady(form: ShipmentForm, creating: boolean): boolean {
  if (form.customerName.trim() === '' || form.address.trim() === '') return false;
  return !creating || form.saleId.trim() !== '' || form.inventoryItemId.trim() !== '';
}

/**
 * The body the form sends: texts trimmed and, when creating, left out when blank. An edit sends
 * a blank field as null, so clearing a tracking number really clears it. Dates go as the chosen
 * day's local noon, or null.
 */
export function shipmentFormBody(form: ShipmentForm, creating: boolean): Record<string, string | null> {
  const body: Record<string, string | null> = {};
  for (const key of TEXT_KEYS) {
    const text = form[key].trim();
    if (text !== '') body[key] = text;
    else if (!creating) body[key] = null;
  }
  body.scheduledAt = dayToNoonIso(form.scheduledDay);
  body.dispatchedAt = dayToNoonIso(form.dispatchedDay);
  body.deliveredAt = dayToNoonIso(form.deliveredDay);
  return body;
}

export interface SalePrefillLine {
  name: string;
  inventoryItemId: string | null;
  productId: string | null;
  productCategory: string | null;
  sizeLabel: string | null;
  qty: number;
}

export interface SalePrefill {
  saleId: string;
  billNumber: string | null;
  customerName: string | null;
  customerPhone: string | null;
  customerId: string | null;
  membershipNumber: string | null;
  address: string | null;
  lines: SalePrefillLine[];
}

function t(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

export function readSalePrefill(answer: unknown): SalePrefill | null {
  if (answer === null || typeof answer !== 'object') return null;
  const a = answer as Record<string, unknown>;
  const saleId = t(a.saleId);
  if (!saleId) return null;
  const lines = (Array.isArray(a.lines) ? a.lines : []).flatMap((raw) => {
    if (raw === null || typeof raw !== 'object') return [];
    const l = raw as Record<string, unknown>;
    return [{
      name: t(l.name) ?? '', inventoryItemId: t(l.inventoryItemId), productId: t(l.productId), productCategory: t(l.productCategory),
      sizeLabel: t(l.sizeLabel), qty: typeof l.qty === 'number' ? l.qty : 1,
    }];
  });
  return {
    saleId, billNumber: t(a.billNumber), customerName: t(a.customerName), customerPhone: t(a.customerPhone), customerId: t(a.customerId),
    membershipNumber: t(a.membershipNumber), address: t(a.address), lines,
  };
}

/** The form with a bill's customer and link; the address is kept when the bill has none. */
export function withPrefill(form: ShipmentForm, prefill: SalePrefill): ShipmentForm {
  const next: ShipmentForm = {
    ...form,
    customerName: prefill.customerName ?? form.customerName,
    customerPhone: prefill.customerPhone ?? form.customerPhone,
    customerId: prefill.customerId ?? '',
    membershipNumber: prefill.membershipNumber ?? '',
    address: prefill.address ?? form.address,
    saleId: prefill.saleId,
    billNumber: prefill.billNumber ?? '',
  };
  const [only] = prefill.lines;
  return prefill.lines.length === 1 && only ? withLine(next, only) : next;
}

export function withLine(form: ShipmentForm, line: SalePrefillLine): ShipmentForm {
  return { ...form, productName: line.name, inventoryItemId: line.inventoryItemId ?? '', productCategory: line.productCategory ?? '', sizeLabel: line.sizeLabel ?? '' };
}

/** "Kurta · M ×2": a bill line in the picker. */
export function prefillLineText(line: SalePrefillLine): string {
  return `${line.name}${line.sizeLabel ? ` · ${line.sizeLabel}` : ''}${line.qty > 1 ? ` ×${line.qty}` : ''}`;
}
