/** Purchases, the activity trail and the sync status, from the device's records. */
import { addAmounts, multiplyAmount, rupeesToPaise, subtractAmount, sumAmounts } from '@/foundation/money';
import { retailUnlocked, saleKindOf } from './salesRoutes';
import { cursorPage, idOf, isRecord, limitParam, newestFirst, numberOf, param, textOf, timeOf, type LocalRecord, type LocalRequest } from './localRequest';

function itemsOf(purchase: LocalRecord): LocalRecord[] {
  return Array.isArray(purchase.items) ? purchase.items.filter(isRecord) : [];
}

/**
 * The bill's total in paise. A tax-inclusive line's rate already holds its tax, so that tax is
 * not added a second time.
 */
export function purchaseTotalPaise(purchase: LocalRecord): string {
  const items = itemsOf(purchase);
  const lines = sumAmounts(items.map((item) => multiplyAmount(numberOf(item.quantity) ?? 0, numberOf(item.rateRupees) ?? 0)));
  const inclusiveTax = sumAmounts(items.filter((item) => item.taxInclusive === true).map((item) => numberOf(item.taxRupees) ?? 0));
  const tax = purchase.taxInclusive === true ? 0 : subtractAmount(numberOf(purchase.taxRupees) ?? 0, inclusiveTax);
  const total = addAmounts(subtractAmount(lines, numberOf(purchase.discountRupees) ?? 0), tax, numberOf(purchase.extraChargesRupees) ?? 0);
  return String(rupeesToPaise(total));
}

function purchaseDateOf(purchase: LocalRecord): string {
  return textOf(purchase.purchaseDate) ?? textOf(purchase.createdAt) ?? new Date().toISOString();
}

export function purchaseRow(purchase: LocalRecord): LocalRecord {
  const supplier = isRecord(purchase.supplier) ? purchase.supplier : {};
  const intent = purchase.paymentIntent;
  return {
    id: idOf(purchase.id),
    purchaseNumber: textOf(purchase.purchaseNumber),
    purchaseDate: purchaseDateOf(purchase),
    billNumber: textOf(purchase.billNumber),
    totalPaise: purchaseTotalPaise(purchase),
    paymentStatus: intent === 'credit' ? 'UNPAID' : intent === 'partial' ? 'PARTIAL' : 'PAID',
    status: purchase.intent === 'draft' ? 'DRAFT' : 'ACTIVE',
    supplier: { id: textOf(supplier.id ?? purchase.supplierId), name: textOf(supplier.name ?? purchase.supplierName) ?? 'Supplier' },
    createdBy: { name: 'You' },
    _count: { items: itemsOf(purchase).length },
    _pendingSync: purchase._pendingSync === true,
  };
}

export async function purchaseDetail(req: LocalRequest): Promise<unknown> {
  const purchase = (await req.rows('purchases')).find((row) => idOf(row.id) === req.segments[0]);
  if (!purchase) throw new Error('Purchase not found');
  return purchaseRow(purchase);
}

export async function purchasesPage(req: LocalRequest): Promise<unknown> {
  const query = param(req.params, 'q')?.toLowerCase();
  const status = param(req.params, 'paymentStatus');
  const rows = newestFirst((await req.rows('purchases')).map(purchaseRow), (row) => row.purchaseDate).filter((row) => {
    if (status && row.paymentStatus !== status) return false;
    if (!query) return true;
    const supplier = row.supplier as { name: string };
    return [supplier.name, row.billNumber, row.purchaseNumber].some((field) => (textOf(field) ?? '').toLowerCase().includes(query));
  });
  return cursorPage(rows, req.params, limitParam(req.params, 25, 1, 100));
}

interface ActivityEntry {
  id: string;
  userName: string;
  userRole: 'Shop';
  action: string;
  module: string;
  description: string;
  entityType: string;
  entityId: string;
  createdAt: string | null;
}

const pendingSuffix = (record: LocalRecord) => (record._pendingSync === true ? ' (pending sync)' : '');

async function activityEntries(req: LocalRequest): Promise<ActivityEntry[]> {
  const entry = (record: LocalRecord, fields: Omit<ActivityEntry, 'userRole' | 'entityId'>): ActivityEntry => ({
    ...fields,
    userRole: 'Shop',
    entityId: idOf(record.id),
  });
  const createdBy = (sale: LocalRecord) => (isRecord(sale.createdBy) ? textOf(sale.createdBy.name) : null);
  const list = [
    // Retail bills stay out of the trail until the retail unlock is held, as in every other list.
    ...(await req.rows('sales'))
      .filter((sale) => saleKindOf(sale) !== 'RETAIL' || retailUnlocked(req.orgId))
      .map((sale) =>
        entry(sale, {
          id: `local-sale-${idOf(sale.id)}`,
          userName: textOf(sale.salesBoyName) ?? createdBy(sale) ?? 'POS',
          action: 'shop.sale.completed',
          module: 'invoices',
          description: `Invoice ${textOf(sale.billNumber) ?? idOf(sale.id)}${pendingSuffix(sale)}`,
          entityType: 'ShopSale',
          createdAt: textOf(sale.createdAt),
        }),
      ),
    ...(await req.rows('returns')).map((receipt) =>
      entry(receipt, {
        id: `local-return-${idOf(receipt.id)}`,
        userName: textOf(receipt.staffName) ?? 'Shop',
        action: receipt.type === 'EXCHANGE' ? 'shop.exchange' : 'shop.return',
        module: 'returns',
        description: `Return ${textOf(receipt.returnNumber) ?? idOf(receipt.id)}${pendingSuffix(receipt)}`,
        entityType: 'ShopSaleReturn',
        createdAt: textOf(receipt.createdAt),
      }),
    ),
    ...(await req.rows('purchases')).map((purchase) =>
      entry(purchase, {
        id: `local-purchase-${idOf(purchase.id)}`,
        userName: 'Shop',
        action: 'shop.purchase',
        module: 'purchases',
        description: `Purchase ${textOf(purchase.billNumber) ?? textOf(purchase.purchaseNumber) ?? idOf(purchase.id)}`,
        entityType: 'ShopPurchase',
        createdAt: textOf(purchase.purchaseDate),
      }),
    ),
    ...(await req.rows('expenses')).map((expense) =>
      entry(expense, {
        id: `local-expense-${idOf(expense.id)}`,
        userName: 'Shop',
        action: 'shop.expense',
        module: 'expenses',
        description: textOf(expense.description) ?? textOf(expense.category) ?? 'Expense',
        entityType: 'ShopExpense',
        createdAt: textOf(expense.expenseDate),
      }),
    ),
  ];
  return newestFirst(list, (item) => item.createdAt);
}

const DAY_MS = 86_400_000;

function sinceOf(preset: string, params: URLSearchParams, now: number): { from: number; to: number } {
  const midnight = new Date(now);
  midnight.setHours(0, 0, 0, 0);
  if (preset === 'today') return { from: midnight.getTime(), to: Infinity };
  if (preset === 'week') return { from: now - 7 * DAY_MS, to: Infinity };
  if (preset === 'month') return { from: now - 30 * DAY_MS, to: Infinity };
  if (preset === 'custom') {
    const day = (name: string) => {
      const text = param(params, name);
      if (!text) return null;
      const at = new Date(`${text.slice(0, 10)}T00:00:00`).getTime();
      return Number.isFinite(at) ? at : null;
    };
    const from = day('from');
    const to = day('to');
    return { from: from ?? -Infinity, to: to === null ? Infinity : to + DAY_MS };
  }
  return { from: -Infinity, to: Infinity };
}

export async function activity(req: LocalRequest): Promise<unknown> {
  const entries = await activityEntries(req);
  const detailId = /^\/api\/v1\/shop\/activity\/([^/]+)$/.exec(req.path)?.[1];
  if (detailId !== undefined) {
    const found = entries.slice(0, 500).find((item) => item.id === decodeURIComponent(detailId));
    if (!found) throw new Error('Activity not found');
    return {
      id: found.id,
      description: found.description,
      actor: { id: found.userName, name: found.userName, role: found.userRole },
      createdAt: found.createdAt,
      details: [
        { label: 'Action', value: found.action },
        { label: 'Module', value: found.module },
      ],
      corrupt: false,
      entityType: found.entityType,
      entityId: found.entityId,
    };
  }
  if (req.params.get('actors') === '1') {
    const names = [...new Set(entries.map((item) => item.userName))].sort((a, b) => a.localeCompare(b));
    return names.map((name) => ({ id: name, name }));
  }
  const moduleFilter = param(req.params, 'module') ?? 'all';
  const window = sinceOf(param(req.params, 'date') ?? 'all', req.params, Date.now());
  const query = param(req.params, 'q')?.toLowerCase();
  const kept = entries.filter((item) => {
    if (moduleFilter !== 'all' && item.module !== moduleFilter) return false;
    const at = timeOf(item.createdAt);
    if (Number.isFinite(window.from) || Number.isFinite(window.to)) {
      if (at === null || at < window.from || at >= window.to) return false;
    }
    return !query || [item.description, item.userName, item.action].some((field) => field.toLowerCase().includes(query));
  });
  return cursorPage(kept, req.params, limitParam(req.params, 50, 1, 100));
}

export async function syncStatus(req: LocalRequest): Promise<unknown> {
  const meta = await req.db.getMeta(req.orgId);
  return {
    pendingServerOutbox: await req.db.pendingCount(req.orgId),
    lastAppliedAt: meta?.lastSyncAt ?? null,
    storage: meta?.storage ?? null,
  };
}
