/**
 * What a bill's pages ask beside the bill itself, answered from the device's stores while the
 * cloud is out of reach: the cashier's own counter totals, a bill's sales staff, its WhatsApp
 * delivery, and the latest retail bill an item's barcode can still be returned on. The cloud
 * alone sends WhatsApp messages, corrects staff and deletes bills; those calls are refused.
 */
import { NEEDS_INTERNET_MESSAGE } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { resolveShopDashboardBounds } from '@/customers/reports/dashboardBounds';
import { activeSingleBranch } from './branchScope';
import { idOf, isRecord, numberOf, param, textOf, timeOf, type LocalRecord, type LocalRequest } from './localRequest';
import { localReturnableLines } from './returnRoutes';
import { INVOICE_NOT_FOUND, retailUnlocked, saleDeleted, saleKindOf, saleLookup } from './salesRoutes';
import { invoiceKindFromSalesListPath } from './localApiPaths';

export const NO_RETAIL_BILL_FOR_ITEM = 'Could not find a retail bill for this item';

const CASHIER_PERIODS: ReadonlyMap<string, { days: number; label: string }> = new Map([
  ['today', { days: 1, label: 'Today' }],
  ['7d', { days: 7, label: '7 days' }],
  ['15d', { days: 15, label: '15 days' }],
  ['30d', { days: 30, label: '30 days' }],
]);

function counted(sale: LocalRecord): boolean {
  const status = textOf(sale.status) ?? 'COMPLETED';
  return status !== 'DRAFT' && status !== 'VOID' && status !== 'DELETED';
}

function makerOf(sale: LocalRecord): string {
  return isRecord(sale.createdBy) ? idOf(sale.createdBy.id) : '';
}

function inActiveBranch(sale: LocalRecord): boolean {
  const branch = activeSingleBranch();
  const saleBranch = idOf(sale.branchId);
  return !branch || saleBranch === '' || saleBranch === branch;
}

function itemsOf(sale: LocalRecord): LocalRecord[] {
  const items = Array.isArray(sale.itemsJson) ? sale.itemsJson : Array.isArray(sale.items) ? sale.items : [];
  return items.filter(isRecord);
}

/** The signed-in person's bills at this branch in the period, by payment method, as the cloud counts them. */
export async function cashierSummary(req: LocalRequest, now: Date = new Date()): Promise<unknown> {
  const requested = param(req.params, 'period') ?? 'today';
  const period = CASHIER_PERIODS.get(requested) ?? CASHIER_PERIODS.get('today')!;
  const start = resolveShopDashboardBounds('today', null, {}, now).start;
  start.setDate(start.getDate() - (period.days - 1));
  const me = useAuthStore.getState().user?.id ?? '';
  let bills = 0;
  let items = 0;
  const paise = { total: 0n, CASH: 0n, UPI: 0n, CARD: 0n, other: 0n };
  for (const sale of await req.rows('sales')) {
    const at = timeOf(sale.createdAt);
    if (me === '' || makerOf(sale) !== me || !counted(sale) || !inActiveBranch(sale)) continue;
    if (at === null || at < start.getTime() || at > now.getTime()) continue;
    const amount = BigInt(Math.round(numberOf(sale.totalPaise) ?? 0));
    bills += 1;
    for (const line of itemsOf(sale)) items += numberOf(line.qty) ?? 0;
    paise.total += amount;
    const method = textOf(sale.paymentMethod) ?? 'CASH';
    if (method === 'CASH' || method === 'UPI' || method === 'CARD') paise[method] += amount;
    else paise.other += amount;
  }
  return {
    period: CASHIER_PERIODS.has(requested) ? requested : 'today',
    periodLabel: period.label,
    billCount: bills,
    itemQty: Math.round(items * 1000) / 1000,
    totalPaise: paise.total.toString(),
    cashPaise: paise.CASH.toString(),
    upiPaise: paise.UPI.toString(),
    cardPaise: paise.CARD.toString(),
    otherPaise: paise.other.toString(),
  };
}

async function visibleSale(req: LocalRequest, id: string): Promise<LocalRecord> {
  const sale = (await req.rows('sales')).find((row) => idOf(row.id) === id);
  if (!sale || saleDeleted(sale)) throw new Error(INVOICE_NOT_FOUND);
  const kind = saleKindOf(sale);
  const pathKind = invoiceKindFromSalesListPath(req.path);
  if (kind === 'RETAIL' && (!retailUnlocked(req.orgId) || pathKind === 'TAX')) throw new Error(INVOICE_NOT_FOUND);
  if (pathKind === 'RETAIL' && kind !== 'RETAIL') throw new Error(INVOICE_NOT_FOUND);
  return sale;
}

/**
 * The bill's sales staff: who it was billed to and, after a correction the device pulled, who
 * holds it now. The reasons and who made a correction stay with the cloud.
 */
export async function saleStaffHistory(req: LocalRequest): Promise<unknown> {
  const id = req.segments[0] ?? '';
  const sale = await visibleSale(req, id);
  const creator = isRecord(sale.createdBy) ? textOf(sale.createdBy.name) : null;
  const billedTo = 'originalSalesBoyName' in sale ? textOf(sale.originalSalesBoyName) : textOf(sale.salesBoyName);
  const history: LocalRecord[] = [
    { id: `${id}-created`, action: 'shop.sale.created', staffName: billedTo, createdAt: sale.createdAt ?? null, changedByName: creator, reason: null },
  ];
  const corrected = isRecord(sale.staffCorrection) ? textOf(sale.staffCorrection.correctedAt) : null;
  if (corrected) {
    history.push({ id: `${id}-staff-corrected`, action: 'shop.sale.staff_reassigned', staffName: textOf(sale.salesBoyName), createdAt: corrected, changedByName: null, reason: null });
  }
  const role = useAuthStore.getState().role;
  return {
    history,
    salesBoyName: textOf(sale.salesBoyName),
    staffId: textOf(sale.staffId),
    staffReassignWindowHours: role === 'OWNER' || role === 'PARTNER' ? 72 : 24,
  };
}

/** Sending goes through the cloud: offline the bill is shared through a chat link instead. */
export function whatsappConfig(): unknown {
  return { enabled: false, autoSendInvoices: false };
}

export async function whatsappDelivery(req: LocalRequest): Promise<unknown> {
  const sale = await visibleSale(req, req.segments[0] ?? '');
  const status = textOf(sale.whatsappStatus);
  return { log: status ? { status } : null, resend: { allowed: false, reason: NEEDS_INTERNET_MESSAGE, nextResendAt: null, sentCount: 0 } };
}

function matchesBarcode(row: LocalRecord, code: string): boolean {
  if (textOf(row.barcode) === code) return true;
  return Array.isArray(row.barcodeAliases) && row.barcodeAliases.some((alias) => textOf(alias) === code);
}

/** The newest retail bill of this branch that still has some of the scanned item to give back. */
export async function saleLookupByBarcode(req: LocalRequest, code: string): Promise<unknown> {
  if (!retailUnlocked(req.orgId)) throw new Error(NO_RETAIL_BILL_FOR_ITEM);
  const items = new Set((await req.rows('inventory')).filter((row) => matchesBarcode(row, code)).map((row) => idOf(row.id)));
  if (items.size === 0) throw new Error(NO_RETAIL_BILL_FOR_ITEM);
  const sales = (await req.rows('sales'))
    .filter((sale) => saleKindOf(sale) === 'RETAIL' && (textOf(sale.status) ?? 'COMPLETED') === 'COMPLETED' && inActiveBranch(sale))
    .sort((a, b) => (timeOf(b.createdAt) ?? -Infinity) - (timeOf(a.createdAt) ?? -Infinity));
  const returns = await req.rows('returns');
  for (const sale of sales) {
    const id = idOf(sale.id);
    const own = returns.filter((receipt) => idOf(receipt.shopSaleId ?? (isRecord(receipt.shopSale) ? receipt.shopSale.id : undefined)) === id);
    const left = localReturnableLines(sale, own).some((line) => items.has(idOf(line.inventoryItemId)) && (numberOf(line.remainingQty) ?? 0) > 1e-9);
    if (!left) continue;
    return {
      id,
      billNumber: textOf(sale.billNumber),
      customerName: textOf(sale.customerName),
      customerPhone: textOf(sale.customerPhone),
      customerId: textOf(sale.customerId),
      invoiceKind: 'RETAIL',
      status: 'COMPLETED',
    };
  }
  throw new Error(NO_RETAIL_BILL_FOR_ITEM);
}

/** A bill by its number, else (with no number asked) by a returned item's barcode. */
export function billLookup(req: LocalRequest): Promise<unknown> {
  const barcode = param(req.params, 'barcode');
  return param(req.params, 'bill') === null && barcode !== null ? saleLookupByBarcode(req, barcode) : saleLookup(req);
}
