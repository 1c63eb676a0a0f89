/** Customers, their engagement and the membership programme, from the device's records. */
import {
  computeOfflineMembershipPreview,
  membershipProgramFromMeta,
  type CustomerEngagementSummary,
  type MembershipPreviewItem,
  type MembershipPreviewLine,
} from '@/customers/membership';
import { cursorPage, idOf, isRecord, limitParam, newestFirst, numberOf, param, textOf, timeOf, type LocalRecord, type LocalRequest } from './localRequest';

export const CUSTOMER_NOT_FOUND = 'Customer not found';

function enabledIn(settings: unknown, member: 'loyalty' | 'wallet'): boolean {
  const engagement = isRecord(settings) ? settings.engagement : undefined;
  const block = isRecord(engagement) ? engagement[member] : undefined;
  return isRecord(block) && block.enabled === true;
}

/** The customer's engagement as the device knows it: what an offline sale wrote, else the empty one. */
export function resolveLocalCustomerEngagement(customer: LocalRecord, invoiceSettings: unknown): LocalRecord {
  const loyaltyOn = enabledIn(invoiceSettings, 'loyalty');
  const walletOn = enabledIn(invoiceSettings, 'wallet');
  const stored = customer.offlineEngagement;
  if (isRecord(stored) && isRecord(stored.membership)) {
    const loyalty = isRecord(stored.loyalty) ? stored.loyalty : {};
    const wallet = isRecord(stored.wallet) ? stored.wallet : {};
    return {
      ...stored,
      membership: { ...stored.membership, rulesSnapshot: stored.membership.rulesSnapshot ?? null },
      loyalty: { ...loyalty, enabled: loyaltyOn || loyalty.enabled === true },
      wallet: { ...wallet, enabled: walletOn || wallet.enabled === true },
      giftCards: Array.isArray(stored.giftCards) ? stored.giftCards : [],
    };
  }
  return {
    membership: {
      status: 'NONE',
      membershipId: null,
      membershipNumber: null,
      cardNumber: null,
      type: null,
      name: membershipProgramFromMeta(invoiceSettings).enabled ? 'Membership' : null,
      discountLabel: null,
      expiresAt: null,
      isLifetime: false,
    },
    loyalty: { enabled: loyaltyOn, balancePoints: 0, lifetimeEarned: 0, lifetimeRedeemed: 0, redeemValueRupees: 0 },
    wallet: { enabled: walletOn, balancePaise: '0', balanceRupees: 0, isActive: walletOn },
    giftCards: [],
  };
}

function membershipOf(engagement: LocalRecord): LocalRecord {
  return isRecord(engagement.membership) ? engagement.membership : {};
}

function isMember(membership: LocalRecord): boolean {
  return membership.status === 'ACTIVE' || membership.status === 'EXPIRING_SOON';
}

/** An Indian mobile number as its ten digits ("+91 98…", "098…" and "98…" alike), or null. */
export function indianMobileDigits(value: unknown): string | null {
  let digits = (typeof value === 'string' || typeof value === 'number' ? String(value) : '').replace(/\D/g, '');
  if (digits.length === 12 && digits.startsWith('91')) digits = digits.slice(2);
  else if (digits.length === 11 && digits.startsWith('0')) digits = digits.slice(1);
  return digits.length === 10 ? digits : null;
}

async function invoiceSettingsOf(req: LocalRequest): Promise<unknown> {
  return (await req.db.getMeta(req.orgId))?.invoiceSettings;
}

async function findCustomer(req: LocalRequest, id: string): Promise<LocalRecord | undefined> {
  return (await req.rows('customers')).find((row) => idOf(row.id) === id);
}

export async function customerEngagement(req: LocalRequest): Promise<unknown> {
  const customer = await findCustomer(req, req.segments[0] ?? '');
  if (!customer) throw new Error(CUSTOMER_NOT_FOUND);
  return resolveLocalCustomerEngagement(customer, await invoiceSettingsOf(req));
}

export async function membershipForCustomer(req: LocalRequest): Promise<unknown> {
  const customer = await findCustomer(req, req.segments[0] ?? '');
  if (!customer) return null;
  const membership = membershipOf(resolveLocalCustomerEngagement(customer, await invoiceSettingsOf(req)));
  const id = textOf(membership.membershipId);
  if ((membership.status ?? 'NONE') === 'NONE' || !id) return null;
  return {
    id,
    customerId: idOf(customer.id),
    membershipNumber: textOf(membership.membershipNumber),
    cardNumber: textOf(membership.cardNumber),
    type: textOf(membership.type),
    status: membership.status === 'EXPIRING_SOON' ? 'ACTIVE' : membership.status,
    expiresAt: membership.expiresAt ?? null,
  };
}

export async function membershipProgram(req: LocalRequest): Promise<unknown> {
  return membershipProgramFromMeta(await invoiceSettingsOf(req));
}

export async function membershipPreview(req: LocalRequest): Promise<unknown> {
  const customerId = param(req.params, 'customerId');
  if (!customerId) throw new Error('customerId is required');
  let lines: MembershipPreviewLine[] = [];
  const items = req.params.get('items');
  if (items) {
    try {
      const parsed: unknown = JSON.parse(items);
      lines = Array.isArray(parsed) ? parsed.filter(isRecord).map((line) => line as unknown as MembershipPreviewLine) : [];
    } catch {
      throw new Error('items must be a JSON list');
    }
  }
  const customer = await findCustomer(req, customerId);
  const engagement = customer ? resolveLocalCustomerEngagement(customer, await invoiceSettingsOf(req)) : null;
  const stock = new Map<string, MembershipPreviewItem>();
  for (const row of await req.rows('inventory')) {
    stock.set(idOf(row.id), { sectorMeta: row.sectorMeta, productId: textOf(row.productId) });
  }
  return computeOfflineMembershipPreview(engagement as CustomerEngagementSummary | null, lines, stock);
}

export function loyaltyLedger(): unknown {
  return [];
}

async function sellMembership(req: LocalRequest, body: Record<string, unknown>): Promise<unknown> {
  return req.writers.sellMembershipOffline(req.orgId, body);
}

function bodyOf(req: LocalRequest): Record<string, unknown> {
  return isRecord(req.body) ? req.body : {};
}

export async function membershipSell(req: LocalRequest): Promise<unknown> {
  return sellMembership(req, bodyOf(req));
}

export async function membershipEnroll(req: LocalRequest): Promise<unknown> {
  const body = bodyOf(req);
  return sellMembership(req, {
    customerId: idOf(body.customerId),
    type: body.type === 'LIFETIME' ? 'LIFETIME' : 'YEARLY',
    action: 'enroll',
    feeRupees: numberOf(body.feeRupees) ?? 0,
    payment: 'CASH',
  });
}

export async function membershipRenew(req: LocalRequest): Promise<unknown> {
  const body = bodyOf(req);
  const membershipId = req.segments[0] ?? '';
  let customerId = textOf(body.customerId);
  if (!customerId) {
    const holder = (await req.rows('customers')).find((row) => {
      const engagement = row.offlineEngagement;
      return isRecord(engagement) && isRecord(engagement.membership) && idOf(engagement.membership.membershipId) === membershipId;
    });
    customerId = holder ? idOf(holder.id) : null;
  }
  if (!customerId) throw new Error('Customer not found for this membership');
  return sellMembership(req, {
    customerId,
    type: 'YEARLY',
    action: 'renew',
    membershipId,
    feeRupees: numberOf(body.feeRupees) ?? 0,
    extendDays: numberOf(body.extendDays) ?? 365,
    payment: 'CASH',
  });
}

interface SaleStats {
  count: number;
  spend: number;
  lastSaleAt: string | null;
}

function statsByCustomer(sales: readonly LocalRecord[]): Map<string, SaleStats> {
  const stats = new Map<string, SaleStats>();
  for (const sale of sales) {
    const status = textOf(sale.status);
    const customerId = idOf(sale.customerId);
    if (customerId === '' || (status !== null && status !== 'COMPLETED')) continue;
    const entry = stats.get(customerId) ?? { count: 0, spend: 0, lastSaleAt: null };
    entry.count += 1;
    entry.spend += numberOf(sale.totalPaise) ?? 0;
    const at = textOf(sale.createdAt);
    if (at && (entry.lastSaleAt === null || (timeOf(at) ?? 0) > (timeOf(entry.lastSaleAt) ?? 0))) entry.lastSaleAt = at;
    stats.set(customerId, entry);
  }
  return stats;
}

export async function customerDetail(req: LocalRequest): Promise<unknown> {
  const customer = await findCustomer(req, req.segments[0] ?? '');
  if (!customer) throw new Error(CUSTOMER_NOT_FOUND);
  const id = idOf(customer.id);
  const sales = (await req.rows('sales')).filter((sale) => idOf(sale.customerId) === id);
  const newest = newestFirst(sales, (sale) => sale.createdAt)[0];
  return {
    id,
    name: textOf(customer.name) ?? 'Customer',
    phone: textOf(customer.phone),
    gstin: textOf(customer.gstin),
    lastSaleAt: textOf(newest?.createdAt) ?? null,
    _count: { sales: sales.length },
  };
}

export async function customerLookup(req: LocalRequest): Promise<unknown> {
  const customers = await req.rows('customers');
  const settings = await invoiceSettingsOf(req);
  const brief = (row: LocalRecord) => ({ id: idOf(row.id), name: textOf(row.name) ?? 'Customer', phone: textOf(row.phone), gstin: textOf(row.gstin) });
  const number = param(req.params, 'membershipNumber')?.toLowerCase();
  if (number) {
    const found = customers.find((row) => {
      const membership = membershipOf(resolveLocalCustomerEngagement(row, settings));
      return [membership.membershipNumber, membership.cardNumber].some((code) => (textOf(code) ?? '').toLowerCase() === number);
    });
    return found ? brief(found) : null;
  }
  const giftCode = param(req.params, 'giftCardCode')?.toLowerCase();
  if (giftCode) {
    const last4 = giftCode.slice(-4);
    const found = customers.find((row) => {
      const cards = resolveLocalCustomerEngagement(row, settings).giftCards;
      return Array.isArray(cards) && cards.some((card) => {
        const held = (isRecord(card) ? textOf(card.codeLast4) : null)?.toLowerCase();
        return !!held && (held === last4 || giftCode.includes(held));
      });
    });
    return found ? brief(found) : null;
  }
  const digits = indianMobileDigits(req.params.get('phone'));
  if (!digits) return null;
  const customer = customers.find((row) => indianMobileDigits(row.phone) === digits);
  if (!customer) return null;
  const id = idOf(customer.id);
  const sales = newestFirst((await req.rows('sales')).filter((sale) => idOf(sale.customerId) === id), (sale) => sale.createdAt);
  const address = sales.map((sale) => textOf(sale.deliveryAddress)).find((text) => text !== null) ?? null;
  return { id, name: textOf(customer.name) ?? 'Walk-in', phone: textOf(customer.phone) ?? digits, gstin: textOf(customer.gstin), lastBillingAddress: address };
}

type SortKey = 'lastSale' | 'name' | 'bills' | 'amount';

export async function customerPage(req: LocalRequest): Promise<unknown> {
  const params = req.params;
  const settings = await invoiceSettingsOf(req);
  const stats = statsByCustomer(await req.rows('sales'));
  const limit = params.get('all') === '1' ? limitParam(params, 25, 1, 2000) : limitParam(params, 25, 1, 100);
  const membershipFilter = param(params, 'membership') ?? 'all';
  const spend = param(params, 'spend');
  const query = param(params, 'q')?.toLowerCase() ?? null;
  const queryDigits = query ? indianMobileDigits(query) : null;
  const rows = (await req.rows('customers')).map((customer) => {
    const id = idOf(customer.id);
    const stat = stats.get(id) ?? { count: 0, spend: 0, lastSaleAt: null };
    const membership = membershipOf(resolveLocalCustomerEngagement(customer, settings));
    const member = isMember(membership);
    const type = textOf(membership.type);
    const membershipId = textOf(membership.membershipId);
    return {
      row: {
        id,
        name: textOf(customer.name) ?? 'Customer',
        phone: textOf(customer.phone),
        gstin: textOf(customer.gstin),
        lastSaleAt: stat.lastSaleAt ?? textOf(customer.lastSaleAt),
        totalSpendPaise: String(Math.round(stat.spend)),
        _count: { sales: stat.count },
        activeMembership:
          member && membershipId && type
            ? { id: membershipId, type, membershipNumber: textOf(membership.membershipNumber) ?? '', cardNumber: textOf(membership.cardNumber), expiresAt: membership.expiresAt ?? null }
            : null,
      },
      member,
      type,
      spend: stat.spend,
      membershipNumber: (textOf(membership.membershipNumber) ?? '').toLowerCase(),
    };
  });
  const kept = rows.filter((entry) => {
    if (membershipFilter === 'members' && !entry.member) return false;
    if (membershipFilter === 'yearly' && !(entry.member && entry.type === 'YEARLY')) return false;
    if (membershipFilter === 'lifetime' && !(entry.member && entry.type === 'LIFETIME')) return false;
    if (membershipFilter === 'none' && entry.member) return false;
    if (spend === 'with_bills' && entry.row._count.sales === 0) return false;
    if (spend === 'without_bills' && entry.row._count.sales > 0) return false;
    if (!query) return true;
    return (
      entry.row.name.toLowerCase().includes(query) ||
      (queryDigits !== null && indianMobileDigits(entry.row.phone) === queryDigits) ||
      (entry.row.gstin ?? '').toLowerCase().includes(query) ||
      (entry.membershipNumber !== '' && entry.membershipNumber.includes(query))
    );
  });
  const sortKey = (['lastSale', 'name', 'bills', 'amount'] as const).find((key) => key === params.get('sort')) ?? ('lastSale' as SortKey);
  const direction = params.get('sortDir') === 'asc' ? 1 : -1;
  const value = (entry: (typeof kept)[number]): number | string => {
    if (sortKey === 'name') return entry.row.name.toLowerCase();
    if (sortKey === 'bills') return entry.row._count.sales;
    if (sortKey === 'amount') return entry.spend;
    return timeOf(entry.row.lastSaleAt) ?? -Infinity;
  };
  kept.sort((a, b) => {
    const [x, y] = [value(a), value(b)];
    if (x !== y) return (x < y ? -1 : 1) * direction;
    return a.row.id < b.row.id ? -1 : a.row.id > b.row.id ? 1 : 0;
  });
  // The whole match count, as the cloud gives it, for the list's "n customers".
  const page = cursorPage(
    kept.map((entry) => entry.row),
    params,
    limit,
  );
  return { ...page, total: kept.length };
}
