/** Purchases, the activity trail and the sync status, from the device's records. */
import { rupeesToPaise } from '@/foundation/money';
import { computePurchaseLineAmounts, splitGstPaise } from '@/foundation/tax';
import { retailUnlocked, saleKindOf } from './salesRoutes';
import { cursorPage, idOf, isRecord, limitParam, newestFirst, numberOf, param, textOf, timeOf, type LocalRecord, type LocalRequest } from './localRequest';

const CLOUD_PURCHASE_FIELDS = [
  'id', 'purchaseNumber', 'status', 'paymentStatus', 'booksPosted', 'supplierId', 'supplier', 'purchaseDate', 'billNumber',
  'paymentTerms', 'dueDate', 'matchStatus', 'purchaseOrder', 'goodsReceipt', 'createdBy', 'subtotalPaise', 'discountPaise',
  'taxPaise', 'extraChargesPaise', 'totalPaise', 'paidAmountPaise', 'cgstPaise', 'sgstPaise', 'igstPaise', 'supplyType',
  'notes', 'payments', 'branchId', 'createdAt',
] as const;

const paise = (value: bigint) => value.toString();
const nullableText = (value: unknown) => textOf(value) ?? null;

/** The lines of a purchase the form sent (`lines`; older records `items`) that count: a name, a quantity above 0, a rate of at least 0. */
function requestLines(purchase: LocalRecord): LocalRecord[] {
  const given = Array.isArray(purchase.lines) ? purchase.lines : Array.isArray(purchase.items) ? purchase.items : [];
  return given.filter(isRecord).filter((line) => {
    const quantity = numberOf(line.quantity);
    const rate = numberOf(line.rateRupees);
    return (textOf(line.productName) ?? textOf(line.name)) !== null && quantity !== null && quantity > 0 && rate !== null && rate >= 0;
  });
}

function nonNegativePaise(value: unknown): bigint {
  const amount = rupeesToPaise(numberOf(value) ?? 0);
  return amount > 0n ? amount : 0n;
}

/** A purchase recorded on this device, read as the cloud answers it: lines priced, totals in paise. */
function purchaseFromRequest(purchase: LocalRecord): LocalRecord {
  const id = idOf(purchase.id);
  let subtotal = 0n;
  const items = requestLines(purchase).map((line, index) => {
    const amounts = computePurchaseLineAmounts({
      quantity: numberOf(line.quantity),
      rateRupees: numberOf(line.rateRupees),
      gstRatePercent: numberOf(line.gstRatePercent),
      taxInclusive: line.taxInclusive === true,
    });
    subtotal += amounts.taxablePaise;
    const rate = numberOf(line.gstRatePercent);
    const sell = numberOf(line.sellRupees);
    return {
      id: `${id}-L${index + 1}`,
      inventoryItemId: nullableText(line.inventoryItemId),
      productName: textOf(line.productName) ?? textOf(line.name) ?? '',
      hsnSac: nullableText(line.hsnSac),
      quantity: numberOf(line.quantity) ?? 0,
      ratePaise: paise(rupeesToPaise(numberOf(line.rateRupees) ?? 0)),
      gstRatePercent: rate !== null && rate > 0 ? rate : null,
      lineTotalPaise: paise(amounts.lineTotalPaise),
      taxPaise: paise(amounts.taxPaise),
      sellPricePaise: sell === null ? null : paise(rupeesToPaise(sell)),
      lineSize: nullableText(line.size),
      costCodeLetter: nullableText(line.costCodeLetter),
      resolveAction: nullableText(line.resolveAction),
      resolvedProductId: null,
      taxInclusive: line.taxInclusive === true,
    };
  });
  const discount = nonNegativePaise(purchase.discountRupees);
  const tax = nonNegativePaise(purchase.taxRupees);
  const extra = nonNegativePaise(purchase.extraChargesRupees);
  const grand = subtotal - discount + tax + extra;
  const total = grand > 0n ? grand : 0n;
  const intent = textOf(purchase.paymentIntent);
  const typed = nonNegativePaise(purchase.paidRupees);
  const paid = intent === 'full' ? total : intent === 'partial' ? (typed < total ? typed : total) : 0n;
  const supplier = isRecord(purchase.supplier) ? purchase.supplier : {};
  // Recorded when the purchase was made here, from the supplier's and the shop's GSTINs.
  const split = splitGstPaise(tax, textOf(purchase.supplyType));
  return {
    id,
    purchaseNumber: nullableText(purchase.purchaseNumber),
    status: purchase.intent === 'draft' ? 'DRAFT' : 'ACTIVE',
    paymentStatus: paid >= total && total > 0n ? 'PAID' : paid > 0n ? 'PARTIAL' : 'UNPAID',
    booksPosted: null,
    supplierId: nullableText(purchase.supplierId ?? supplier.id),
    supplier: {
      id: nullableText(supplier.id ?? purchase.supplierId),
      name: textOf(supplier.name ?? purchase.supplierName) ?? 'Supplier',
      gstNumber: nullableText(supplier.gstNumber),
      address: nullableText(supplier.address),
      phone: nullableText(supplier.phone),
    },
    purchaseDate: purchaseDateOf(purchase),
    billNumber: nullableText(purchase.billNumber),
    paymentTerms: textOf(purchase.paymentTerms) ?? 'COD',
    dueDate: nullableText(purchase.dueDate),
    matchStatus: null,
    purchaseOrder: null,
    goodsReceipt: null,
    createdBy: { name: 'You' },
    items,
    subtotalPaise: paise(subtotal),
    discountPaise: paise(discount),
    taxPaise: paise(tax),
    extraChargesPaise: paise(extra),
    totalPaise: paise(total),
    paidAmountPaise: paise(paid),
    cgstPaise: paise(split.cgstPaise),
    sgstPaise: paise(split.sgstPaise),
    igstPaise: paise(split.igstPaise),
    supplyType: split.supplyType,
    notes: nullableText(purchase.notes),
    payments: [],
    branchId: nullableText(purchase.branchId),
    createdAt: textOf(purchase.createdAt),
  };
}

/** The whole purchase (`ShopPurchase`) from a record the cloud made or this device recorded. */
export function shopPurchaseOf(purchase: LocalRecord): LocalRecord {
  const fromCloud = typeof purchase.totalPaise === 'string' && Array.isArray(purchase.items) && purchase._pendingSync !== true;
  if (!fromCloud) return { ...purchaseFromRequest(purchase), _pendingSync: purchase._pendingSync === true };
  const out: LocalRecord = {};
  for (const key of CLOUD_PURCHASE_FIELDS) out[key] = purchase[key] ?? null;
  // The cloud's bookkeeping of a line (what it posted to stock) stays with the cloud.
  out.items = (purchase.items as unknown[]).filter(isRecord).map((item) => {
    const line = { ...item };
    delete line.posting;
    delete line.productId;
    return line;
  });
  if (!Array.isArray(out.payments)) out.payments = [];
  out._pendingSync = false;
  return out;
}

/** The bill's total in paise: the lines' taxable amounts less the discount, plus the entered GST and freight, never below 0. */
export function purchaseTotalPaise(purchase: LocalRecord): string {
  return String(shopPurchaseOf(purchase).totalPaise);
}

function purchaseDateOf(purchase: LocalRecord): string {
  return textOf(purchase.purchaseDate) ?? textOf(purchase.createdAt) ?? new Date().toISOString();
}

export function purchaseRow(purchase: LocalRecord): LocalRecord {
  const whole = shopPurchaseOf(purchase);
  const supplier = whole.supplier as LocalRecord;
  return {
    id: whole.id,
    purchaseNumber: whole.purchaseNumber,
    purchaseDate: whole.purchaseDate,
    billNumber: whole.billNumber,
    totalPaise: whole.totalPaise,
    paymentStatus: whole.paymentStatus,
    status: whole.status,
    supplier: { id: supplier.id ?? null, name: supplier.name },
    createdBy: whole.createdBy ?? { name: 'You' },
    _count: { items: (whole.items as unknown[]).length },
    _pendingSync: whole._pendingSync,
  };
}

const hiddenPurchase = (purchase: LocalRecord) => purchase.status === 'DISCARDED';

/**
 * The suppliers this device knows: those named on the purchases it holds (the newest record of
 * each wins), by name, with their purchase count. Offline the purchase form can then still be
 * entered for a supplier the shop buys from.
 */
export function knownSuppliers(purchases: readonly LocalRecord[]): LocalRecord[] {
  const byId = new Map<string, { supplier: LocalRecord; count: number; at: string }>();
  for (const purchase of purchases) {
    if (hiddenPurchase(purchase) || !isRecord(purchase.supplier)) continue;
    const supplier = purchase.supplier;
    const id = textOf(supplier.id) ?? textOf(purchase.supplierId);
    const name = textOf(supplier.name);
    if (!id || !name) continue;
    const at = purchaseDateOf(purchase);
    const known = byId.get(id);
    if (!known) byId.set(id, { supplier, count: 1, at });
    else byId.set(id, { supplier: at >= known.at ? supplier : known.supplier, count: known.count + 1, at: at >= known.at ? at : known.at });
  }
  return [...byId.entries()]
    .map(([id, { supplier, count }]) => ({
      id,
      name: textOf(supplier.name) ?? '',
      phone: nullableText(supplier.phone),
      email: nullableText(supplier.email),
      gstNumber: nullableText(supplier.gstNumber),
      address: nullableText(supplier.address),
      notes: nullableText(supplier.notes),
      _count: { purchases: count },
    }))
    .sort((a, b) => a.name.localeCompare(b.name));
}

export async function suppliersList(req: LocalRequest): Promise<unknown> {
  return knownSuppliers(await req.rows('purchases'));
}

export async function purchaseDetail(req: LocalRequest): Promise<unknown> {
  const purchase = (await req.rows('purchases')).find((row) => idOf(row.id) === req.segments[0] && !hiddenPurchase(row));
  if (!purchase) throw new Error('Purchase not found');
  return shopPurchaseOf(purchase);
}

export async function purchasesPage(req: LocalRequest): Promise<unknown> {
  const query = param(req.params, 'q')?.toLowerCase();
  const status = param(req.params, 'paymentStatus');
  const rows = newestFirst((await req.rows('purchases')).filter((row) => !hiddenPurchase(row)).map(purchaseRow), (row) => row.purchaseDate).filter((row) => {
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
  // A person is chosen by the identifier the actor list gave: the name shown in the trail.
  const person = param(req.params, 'userId');
  const kept = entries.filter((item) => {
    if (moduleFilter !== 'all' && item.module !== moduleFilter) return false;
    if (person !== null && item.userName !== person) return false;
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
