import {
  formatMembershipBenefitLabel,
  isActiveMembershipStatus,
  isCustomMembershipType,
  LIFETIME_NOT_RENEWABLE_MESSAGE,
  lifetimeTierName,
  membershipProgramFromMeta,
  membershipRulesSnapshotForType,
  membershipTierDisplayName,
  normalizeRenewalDays,
  parseMembershipCustomTiers,
  YEARLY_MEMBERSHIP_DAYS,
  type MembershipProgram,
  type MembershipType,
} from '@/customers/membership';
import { idOf, isRecord, liveRows, numberOf, textOf, type LocalRecord } from '../api/localRequest';
import { indianMobileDigits, resolveLocalCustomerEngagement } from '../api/customerRoutes';
import { storeSaleOffline } from './createSaleOffline';
import { serialWrite } from './serialWrites';
import { writeContext, type WriteContext } from './writeContext';

export const MEMBERSHIP_NOT_ENABLED_TEXT = 'Membership program is not enabled';
export const MEMBERSHIP_CUSTOMER_NOT_FOUND_TEXT = 'Customer not found';
export const ALREADY_MEMBER_TEXT = 'Customer already has an active membership. Renew or upgrade instead.';
export const RENEW_NEEDS_MEMBERSHIP_TEXT = 'Active membership is required to renew';

const DAY_MS = 86_400_000;

function membershipSettings(invoiceSettings: unknown): MembershipProgram {
  const engagement = isRecord(invoiceSettings) ? invoiceSettings.engagement : undefined;
  const membership = isRecord(engagement) ? engagement.membership : undefined;
  return isRecord(membership) ? (membership as MembershipProgram) : {};
}

function timeOf(value: unknown): number | null {
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  const ms = new Date(value).getTime();
  return Number.isFinite(ms) ? ms : null;
}

/**
 * Whether the membership still holds at `now`: its status says active and, for a yearly one,
 * its end has not passed (the stored status is only as fresh as the last pull).
 */
function holdsAt(membership: LocalRecord, now: number): boolean {
  if (!isActiveMembershipStatus(membership.status)) return false;
  if (membership.isLifetime === true || membership.type === 'LIFETIME') return true;
  const expires = timeOf(membership.expiresAt);
  return expires === null || expires > now;
}

/**
 * The plan a sale is for: a renewal keeps the membership's own plan (yearly or custom), an
 * enrolment takes the plan asked for when the programme offers it, else the yearly one.
 */
function planType(asked: unknown, program: MembershipProgram, renew: boolean): MembershipType {
  if (isCustomMembershipType(asked) && (renew || parseMembershipCustomTiers(program.settingsJson)[asked].enabled)) return asked;
  if (!renew && asked === 'LIFETIME') return 'LIFETIME';
  return 'YEARLY';
}

/**
 * Whom the membership is sold to: the customer named by identifier; else, for someone typed at
 * the counter (name and mobile, nobody picked), the local customer of that mobile, else a new
 * customer of that name. A new one is stored in the sale's own write and travels with the bill,
 * which names it, so the cloud settles it by mobile as it does a counter bill's customer.
 */
async function membershipCustomer(context: WriteContext, orgId: string, request: Record<string, unknown>): Promise<LocalRecord | null> {
  const customers = liveRows('customers', await context.db.getAll('customers', orgId));
  const customerId = textOf(request.customerId);
  if (customerId) return customers.find((row) => idOf(row.id) === customerId) ?? null;
  const digits = indianMobileDigits(request.customerPhone);
  if (!digits) return null;
  const found = customers.find((row) => indianMobileDigits(row.phone) === digits && idOf(row.id) !== '');
  if (found) return found;
  const name = textOf(request.customerName);
  if (!name || name.length < 2) return null;
  const id = context.newId();
  return { id, name, phone: digits, gstin: null, createdAt: new Date(context.now()).toISOString(), _pendingSync: true };
}

/**
 * Sells a membership (enrolment) or renews one on the device: a retail bill of the fee is
 * made and the customer's membership updated in the same write; the bill carries the
 * membership to the cloud. Answers the bill and the membership.
 */
export function sellMembershipOffline(orgId: string, request: Record<string, unknown>): Promise<LocalRecord> {
  return serialWrite(orgId, async () => {
    const context = writeContext();
    const settings = (await context.db.getMeta(orgId))?.invoiceSettings;
    if (!membershipProgramFromMeta(settings).enabled) throw new Error(MEMBERSHIP_NOT_ENABLED_TEXT);
    const customer = await membershipCustomer(context, orgId, request);
    if (!customer) throw new Error(MEMBERSHIP_CUSTOMER_NOT_FOUND_TEXT);
    const customerId = idOf(customer.id);
    const engagement = resolveLocalCustomerEngagement(customer, settings);
    const previous: LocalRecord = isRecord(engagement.membership) ? engagement.membership : {};
    const program = membershipSettings(settings);

    const renew = request.action === 'renew';
    const type = planType(renew ? previous.type : request.type, program, renew);
    const fee = Math.max(0, numberOf(request.feeRupees) ?? 0);
    const programName = type === 'LIFETIME' ? lifetimeTierName(program) : membershipTierDisplayName(program, type);
    // A custom plan runs for its own days, and a renewal extends it by them unless told otherwise.
    const planDays = isCustomMembershipType(type) ? parseMembershipCustomTiers(program.settingsJson)[type].durationDays : YEARLY_MEMBERSHIP_DAYS;
    const extendDays = normalizeRenewalDays(numberOf(request.extendDays) ?? planDays);
    const now = context.now();

    let membershipId = textOf(request.membershipId) ?? textOf(previous.membershipId);
    if (renew) {
      if (!membershipId) throw new Error(RENEW_NEEDS_MEMBERSHIP_TEXT);
      if (previous.isLifetime === true || previous.type === 'LIFETIME') throw new Error(LIFETIME_NOT_RENEWABLE_MESSAGE);
    } else {
      if (holdsAt(previous, now)) throw new Error(ALREADY_MEMBER_TEXT);
      membershipId = context.newId();
    }

    const saleId = textOf(request.clientId) ?? context.newId();
    const membershipNumber = textOf(previous.membershipNumber) ?? `P-${saleId.replace(/-/g, '').slice(0, 8).toUpperCase()}`;
    const staffId = request.staffId ?? null;
    const salesBoyName = request.salesBoyName ?? null;
    const saleRequest: LocalRecord = {
      clientId: saleId,
      customerId,
      customerName: textOf(customer.name),
      customerPhone: textOf(customer.phone),
      invoiceKind: 'RETAIL',
      issueInvoice: true,
      taxRatePercent: 0,
      taxIncluded: false,
      skipMembershipDiscount: true,
      skipLoyaltyEarn: true,
      paymentMethod: textOf(request.paymentMethod) ?? 'CASH',
      paidRupees: fee,
      totalRupees: fee,
      staffId,
      salesBoyName,
      notes: textOf(request.notes) ?? `${renew ? 'Membership renewal' : 'Membership enrollment'} — ${programName}`,
      items: [{ name: renew ? `${programName} — renewal` : programName, qty: 1, priceRupees: fee, itemKind: 'SERVICE', staffId, staffName: salesBoyName }],
      ...(renew
        ? { membershipRenew: { membershipId, extendDays, feeRupees: fee } }
        : { membershipCheckout: { action: 'enroll', type, feeRupees: fee, cardNumber: textOf(request.cardNumber) } }),
    };

    let membership: LocalRecord;
    if (renew) {
      const expires = timeOf(previous.expiresAt);
      const from = expires !== null && expires > now ? expires : now;
      membership = {
        ...previous,
        status: 'ACTIVE',
        membershipId,
        membershipNumber,
        type,
        rulesSnapshot: previous.rulesSnapshot ?? membershipRulesSnapshotForType(program, type, membershipId),
        isLifetime: false,
        expiresAt: new Date(from + extendDays * DAY_MS).toISOString(),
      };
    } else {
      const rulesSnapshot = membershipRulesSnapshotForType(program, type, membershipId);
      membership = {
        status: 'ACTIVE',
        membershipId,
        membershipNumber,
        cardNumber: textOf(request.cardNumber),
        type,
        name: programName,
        discountLabel: formatMembershipBenefitLabel(rulesSnapshot),
        rulesSnapshot,
        expiresAt: type === 'LIFETIME' ? null : new Date(now + planDays * DAY_MS).toISOString(),
        isLifetime: type === 'LIFETIME',
      };
    }
    const updatedCustomer: LocalRecord = {
      ...customer,
      offlineEngagement: { ...engagement, membership },
      updatedAt: new Date(now).toISOString(),
    };

    const sale = await storeSaleOffline(context, orgId, saleRequest, [{ store: 'customers', row: { id: customerId, orgId, data: updatedCustomer } }]);
    const billNumber = textOf(sale.billNumber);
    return {
      sale: { id: idOf(sale.id), billNumber },
      membership: { id: membershipId, membershipNumber, type: membership.type, status: 'ACTIVE', customerId },
      membershipNumber,
      billNumber,
    };
  });
}
