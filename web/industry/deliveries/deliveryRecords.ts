import { listOf } from '../restaurant/restaurantRecords';

export const DELIVERY_STATUSES = ['PENDING', 'ASSIGNED', 'OUT_FOR_DELIVERY', 'DELIVERED', 'FAILED', 'CANCELLED'] as const;
export type DeliveryStatus = (typeof DELIVERY_STATUSES)[number];

/** A home delivery, or a courier shipment of one bill line: the cloud keeps both as one kind. */
export interface Delivery {
  id: string;
  customerName: string;
  customerPhone: string | null;
  address: string;
  status: DeliveryStatus;
  assignedStaffId: string | null;
  assignedStaffName: string | null;
  notes: string | null;
  saleId: string | null;
  billNumber: string | null;
  customerId: string | null;
  membershipNumber: string | null;
  pinCode: string | null;
  productName: string | null;
  productCategory: string | null;
  sizeLabel: string | null;
  inventoryItemId: string | null;
  deliveryService: string | null;
  orderSource: string | null;
  courierService: string | null;
  trackingId: string | null;
  /** The expected delivery. */
  scheduledAt: string | null;
  dispatchedAt: string | null;
  deliveredAt: string | null;
  needsCourierDetails: boolean;
}

export type CourierShipment = Delivery;

export function deliveryStatusLabel(status: string): string {
  return status.replace(/_/g, ' ');
}

function blank(value: string | null | undefined): boolean {
  return value === null || value === undefined || value.trim() === '';
}

/** Courier and tracking filled in, and not yet delivered or called off. */
export function isReadyToShip(row: Pick<Delivery, 'courierService' | 'trackingId' | 'status'>): boolean {
  return !blank(row.courierService) && !blank(row.trackingId) && row.status !== 'DELIVERED' && row.status !== 'CANCELLED';
}

/** Whether the row is still open (neither delivered nor cancelled). */
export function isOpenDelivery(row: Pick<Delivery, 'status'>): boolean {
  return row.status !== 'DELIVERED' && row.status !== 'CANCELLED';
}

/** The export's file name carries the UTC day, as the cloud dates the file. */
export function deliveriesExportFileName(now: Date): string {
  return `deliveries-${now.toISOString().slice(0, 10)}.csv`;
}

/** A chosen day "YYYY-MM-DD" as that day's local noon, so no time zone moves it to another day. */
export function dayToNoonIso(day: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day.trim());
  if (!match) return null;
  const at = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12);
  return Number.isNaN(at.getTime()) ? null : at.toISOString();
}

/** An ISO time as the local day "YYYY-MM-DD" for a date field ("" when none). */
export function isoToDay(iso: string | null): string {
  if (!iso) return '';
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
}

/** A shipment's day in en-IN ("17 Dec"), with the year only when it is not this year; "—" when none. */
export function formatDeliveryDate(iso: string | null, now: Date = new Date()): string {
  if (!iso) return '—';
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return '—';
  const sameYear = at.getFullYear() === now.getFullYear();
  return at.toLocaleDateString('en-IN', sameYear ? { day: '2-digit', month: 'short' } : { day: '2-digit', month: 'short', year: 'numeric' });
}

/** Open rows whose expected delivery falls on the device's today. */
export function expectedToday(rows: readonly Delivery[], now: Date): Delivery[] {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1).getTime();
  return rows.filter((row) => {
    if (!isOpenDelivery(row) || !row.scheduledAt) return false;
    const at = new Date(row.scheduledAt).getTime();
    return at >= start && at < end;
  });
}

/** The rider's next step on a card, and whether it may be marked failed. */
export function riderNextStep(status: DeliveryStatus): { label: string; to: DeliveryStatus } | null {
  if (status === 'PENDING') return { label: 'Start delivery', to: 'OUT_FOR_DELIVERY' };
  if (status === 'ASSIGNED') return { label: 'Out for delivery', to: 'OUT_FOR_DELIVERY' };
  if (status === 'OUT_FOR_DELIVERY') return { label: 'Mark delivered', to: 'DELIVERED' };
  return null;
}

export function riderMayFail(status: DeliveryStatus): boolean {
  return status !== 'DELIVERED' && status !== 'FAILED';
}

type Raw = Record<string, unknown>;

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

export function readDelivery(item: unknown): Delivery | null {
  if (item === null || typeof item !== 'object' || Array.isArray(item)) return null;
  const d = item as Raw;
  const id = textOrNull(d.id);
  if (!id) return null;
  const status = DELIVERY_STATUSES.find((s) => s === d.status) ?? 'PENDING';
  const t = (key: string) => textOrNull(d[key]);
  return {
    id,
    customerName: t('customerName') ?? '',
    customerPhone: t('customerPhone'),
    address: t('address') ?? '',
    status,
    assignedStaffId: t('assignedStaffId'),
    assignedStaffName: t('assignedStaffName'),
    notes: t('notes'),
    saleId: t('saleId'),
    billNumber: t('billNumber'),
    customerId: t('customerId'),
    membershipNumber: t('membershipNumber'),
    pinCode: t('pinCode'),
    productName: t('productName'),
    productCategory: t('productCategory'),
    sizeLabel: t('sizeLabel'),
    inventoryItemId: t('inventoryItemId'),
    deliveryService: t('deliveryService'),
    orderSource: t('orderSource'),
    courierService: t('courierService'),
    trackingId: t('trackingId'),
    scheduledAt: t('scheduledAt'),
    dispatchedAt: t('dispatchedAt'),
    deliveredAt: t('deliveredAt'),
    needsCourierDetails: d.needsCourierDetails === true,
  };
}

export function readDeliveries(answer: unknown, key = 'deliveries'): Delivery[] {
  return listOf(answer, key).flatMap((item) => {
    const d = readDelivery(item);
    return d ? [d] : [];
  });
}

/** The rider's list: answered bare or as {items}. */
export function readMyDeliveries(answer: unknown): Delivery[] {
  return readDeliveries(answer, 'items');
}

export type ShipmentFilter = 'all' | 'needs_courier' | 'ready_to_ship' | 'PENDING' | 'ASSIGNED' | 'OUT_FOR_DELIVERY' | 'DELIVERED' | 'FAILED';

export const SHIPMENT_FILTERS: ReadonlyArray<readonly [ShipmentFilter, string]> = [
  ['all', 'All statuses'],
  ['needs_courier', 'Needs courier info'],
  ['ready_to_ship', 'Ready to ship'],
  ['PENDING', 'PENDING'],
  ['ASSIGNED', 'ASSIGNED'],
  ['OUT_FOR_DELIVERY', 'OUT FOR DELIVERY'],
  ['DELIVERED', 'DELIVERED'],
  ['FAILED', 'FAILED'],
];

/** The list's query for a filter; "ready to ship" is worked out on the device. */
export function shipmentListPath(filter: ShipmentFilter): string {
  if (filter === 'needs_courier') return '/api/v1/deliveries?needsCourier=1';
  if (filter === 'all' || filter === 'ready_to_ship') return '/api/v1/deliveries';
  return `/api/v1/deliveries?status=${encodeURIComponent(filter)}`;
}

export function shownShipments(rows: readonly Delivery[], filter: ShipmentFilter): Delivery[] {
  return filter === 'ready_to_ship' ? rows.filter(isReadyToShip) : [...rows];
}

/** The delete dialog's title: "Delete 1 delivery record", "Delete 3 delivery records". */
export function deleteDialogTitle(count: number): string {
  return `Delete ${count}${count === 1 ? ' delivery record' : ' delivery records'}`;
}

export function markDeliveredQuestion(count: number): string {
  return count === 1 ? 'Mark this shipment as delivered?' : `Mark ${count} shipments as delivered?`;
}

export function expectedTodayText(count: number): string {
  return `${count}${count === 1 ? ' shipment' : ' shipments'} expected today.`;
}
