// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ALREADY_MEMBER_TEXT,
  MEMBERSHIP_CUSTOMER_NOT_FOUND_TEXT,
  MEMBERSHIP_NOT_ENABLED_TEXT,
  RENEW_NEEDS_MEMBERSHIP_TEXT,
  sellMembershipOffline,
} from './sellMembershipOffline';
import { createSaleOffline } from './createSaleOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;

const NOW = '2026-12-15T10:00:00.000Z';
const membershipSettings = { enabled: true, yearlyName: 'Gold', yearlyDiscountKind: 'PERCENT_DISCOUNT', yearlyDiscountPercentBasisPoints: 500 };

function member(membership: Record<string, unknown> | null) {
  return {
    id: 'cust-1',
    name: 'Asha',
    phone: '9876543210',
    ...(membership ? { offlineEngagement: { membership: { membershipId: 'm-1', membershipNumber: 'M-0001', type: 'YEARLY', isLifetime: false, ...membership } } } : {}),
  };
}

async function membershipOf(id = 'cust-1'): Promise<Record<string, unknown>> {
  const customer = await device.data<{ offlineEngagement: { membership: Record<string, unknown> } }>('customers', id);
  return customer?.offlineEngagement.membership ?? {};
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(NOW));
  device = createTestDevice();
  await device.seedMeta({ invoiceSettings: { engagement: { membership: membershipSettings } } });
});

afterEach(() => {
  releaseTestDevice();
  vi.useRealTimers();
});

describe('enrolment', () => {
  it.each([
    // type, programme name, expiry
    ['YEARLY', 'Gold', '2027-12-15T10:00:00.000Z'],
    ['LIFETIME', 'Exclusive membership', null],
  ])('%s: a retail bill of the fee and the membership, in one write', async (type, name, expiresAt) => {
    await device.seed('customers', [member(null)]);
    const answer = await sellMembershipOffline(ORG, { customerId: 'cust-1', type, action: 'enroll', feeRupees: 499, cardNumber: ' C-9 ', clientId: 'abcd-ef01-2345' });
    expect(answer).toEqual({
      sale: { id: 'abcd-ef01-2345', billNumber: 'RTL/26-27/0001' },
      membership: { id: expect.any(String), membershipNumber: 'P-ABCDEF01', type, status: 'ACTIVE', customerId: 'cust-1' },
      membershipNumber: 'P-ABCDEF01',
      billNumber: 'RTL/26-27/0001',
    });
    expect(await membershipOf()).toMatchObject({
      status: 'ACTIVE',
      membershipId: (answer.membership as { id: string }).id,
      cardNumber: 'C-9',
      type,
      name,
      expiresAt,
      isLifetime: type === 'LIFETIME',
      ...(type === 'YEARLY' ? { discountLabel: '5% off add-on', rulesSnapshot: expect.objectContaining({ type: 'YEARLY', discountPercentBasisPoints: 500 }) } : {}),
    });
    expect((await device.data('customers', 'cust-1'))?.updatedAt).toBe(NOW);
    const sale = await device.data('sales', 'abcd-ef01-2345');
    expect(sale).toMatchObject({
      invoiceKind: 'RETAIL',
      taxRatePercent: 0,
      taxIncluded: false,
      skipMembershipDiscount: true,
      totalPaise: '49900',
      paymentMethod: 'CASH',
      notes: `Membership enrollment — ${name}`,
      items: [{ name, qty: 1, priceRupees: 499, itemKind: 'SERVICE', staffId: null, staffName: null }],
      membershipCheckout: { action: 'enroll', type, feeRupees: 499, cardNumber: 'C-9' },
    });
    // The bill carries the membership: the customer gets no row of its own.
    expect((await device.outbox()).map((row) => row.kind)).toEqual(['sale.create']);
  });

  it.each([
    // stored membership, refused
    [{ status: 'ACTIVE', expiresAt: '2027-03-01T00:00:00.000Z' }, true],
    [{ status: 'EXPIRING_SOON', expiresAt: '2026-12-20T00:00:00.000Z' }, true],
    [{ status: 'ACTIVE', type: 'LIFETIME', isLifetime: true, expiresAt: null }, true],
    [{ status: 'EXPIRED', expiresAt: '2026-11-15T00:00:00.000Z' }, false],
    // Still marked active from the last pull, but its year has run out.
    [{ status: 'ACTIVE', expiresAt: '2026-12-01T00:00:00.000Z' }, false],
  ])('over %o refused: %s', async (membership, refused) => {
    await device.seed('customers', [member(membership)]);
    const attempt = sellMembershipOffline(ORG, { customerId: 'cust-1', type: 'YEARLY', action: 'enroll', feeRupees: 499 });
    if (refused) await expect(attempt).rejects.toThrow(ALREADY_MEMBER_TEXT);
    else await expect(attempt).resolves.toMatchObject({ membershipNumber: 'M-0001' });
    expect(await device.all('sales')).toHaveLength(refused ? 0 : 1);
  });
});

describe('to someone typed at the counter (name and mobile, nobody picked)', () => {
  const typed = { customerName: ' Ravi Verma ', customerPhone: '+91 98111 22233', type: 'YEARLY', action: 'enroll', feeRupees: 499 };

  it('goes to the local customer of that mobile, under its own name', async () => {
    await device.seed('customers', [{ id: 'cust-2', name: 'Ravi V', phone: '9811122233' }, member(null)]);
    const answer = await sellMembershipOffline(ORG, typed);
    expect(answer).toMatchObject({ membership: { customerId: 'cust-2' } });
    expect(await device.all('customers')).toHaveLength(2);
    expect(await membershipOf('cust-2')).toMatchObject({ status: 'ACTIVE', name: 'Gold' });
    expect((await device.all('sales'))[0]).toMatchObject({ customerId: 'cust-2', customerName: 'Ravi V', customerPhone: '9811122233' });
  });

  it('creates the customer once, in the sale\'s write; the bill carries it to the cloud', async () => {
    await device.seed('customers', [member(null)]);
    const answer = await sellMembershipOffline(ORG, typed);
    const customerId = (answer.membership as { customerId: string }).customerId;
    expect(customerId).not.toBe('cust-1');
    expect(await device.data('customers', customerId)).toMatchObject({
      id: customerId,
      name: 'Ravi Verma',
      phone: '9811122233',
      _pendingSync: true,
      offlineEngagement: { membership: { status: 'ACTIVE', type: 'YEARLY' } },
    });
    // Asked again, the same mobile finds the new member; a counter bill to it does too.
    await expect(sellMembershipOffline(ORG, typed)).rejects.toThrow(ALREADY_MEMBER_TEXT);
    await createSaleOffline(ORG, { customerName: 'Ravi', customerPhone: '9811122233', invoiceKind: 'RETAIL', totalRupees: 10, items: [] });
    expect(await device.all('customers')).toHaveLength(2);

    // One row per bill, in the order billed; the membership bill names the new customer.
    const rows = await device.outbox();
    expect(rows.map((row) => row.kind)).toEqual(['sale.create', 'sale.create']);
    expect(rows[0]?.payload).toMatchObject({
      customerId,
      customerName: 'Ravi Verma',
      customerPhone: '9811122233',
      membershipCheckout: { action: 'enroll', type: 'YEARLY', feeRupees: 499 },
    });
    expect(rows[1]?.payload).toMatchObject({ customerId, totalRupees: 10 });
  });

  it.each([
    ['a name too short', { customerName: 'R', customerPhone: '9811122233' }],
    ['no readable mobile', { customerName: 'Ravi Verma', customerPhone: '98111' }],
  ])('with %s is refused and stores nothing', async (_case, who) => {
    await expect(sellMembershipOffline(ORG, { ...who, type: 'YEARLY', action: 'enroll', feeRupees: 499 })).rejects.toThrow(MEMBERSHIP_CUSTOMER_NOT_FOUND_TEXT);
    expect(await device.all('customers')).toEqual([]);
    expect(await device.outbox()).toEqual([]);
  });
});

describe('renewal', () => {
  it.each([
    // case, previous expiry, days, new expiry
    ['expired last month: from today', '2026-11-15T00:00:00.000Z', undefined, '2027-12-15T10:00:00.000Z'],
    ['expires next month: from its expiry', '2027-01-15T00:00:00.000Z', undefined, '2028-01-15T00:00:00.000Z'],
    ['expires next month, 30 days', '2027-01-15T00:00:00.000Z', 30, '2027-02-14T00:00:00.000Z'],
  ])('%s', async (_case, expiresAt, extendDays, expected) => {
    await device.seed('customers', [member({ status: 'ACTIVE', expiresAt, rulesSnapshot: { type: 'YEARLY', discountPercentBasisPoints: 1000 } })]);
    const answer = await sellMembershipOffline(ORG, { customerId: 'cust-1', action: 'renew', feeRupees: 299, extendDays });
    expect(answer).toMatchObject({ membership: { id: 'm-1', membershipNumber: 'M-0001', type: 'YEARLY', status: 'ACTIVE' } });
    expect(await membershipOf()).toMatchObject({ status: 'ACTIVE', expiresAt: expected, rulesSnapshot: { discountPercentBasisPoints: 1000 }, isLifetime: false });
    const [sale] = await device.all('sales');
    expect(sale).toMatchObject({
      notes: 'Membership renewal — Gold',
      items: [expect.objectContaining({ name: 'Gold — renewal', priceRupees: 299 })],
      membershipRenew: { membershipId: 'm-1', extendDays: extendDays ?? 365, feeRupees: 299 },
    });
  });

  it.each([
    ['a lifetime membership', member({ status: 'ACTIVE', type: 'LIFETIME', isLifetime: true }), 'Lifetime memberships cannot be renewed'],
    ['no membership', member(null), RENEW_NEEDS_MEMBERSHIP_TEXT],
  ])('of %s is refused', async (_case, customer, text) => {
    await device.seed('customers', [customer]);
    await expect(sellMembershipOffline(ORG, { customerId: 'cust-1', action: 'renew', feeRupees: 299 })).rejects.toThrow(text);
    expect(await device.outbox()).toEqual([]);
  });
});

describe('a custom plan', () => {
  const halfYearly = {
    ...membershipSettings,
    settingsJson: { customTiers: { CUSTOM_1: { enabled: true, name: 'Half-yearly', durationDays: 180, feeRupees: 299, discountKind: 'PERCENT_DISCOUNT', discountPercentBasisPoints: 300 } } },
  };
  beforeEach(() => device.seedMeta({ invoiceSettings: { engagement: { membership: halfYearly } } }));

  it('is sold as itself: its name, rules and 180 days, not a yearly plan', async () => {
    await device.seed('customers', [member(null)]);
    const answer = await sellMembershipOffline(ORG, { customerId: 'cust-1', type: 'CUSTOM_1', action: 'enroll', feeRupees: 299 });
    expect(answer).toMatchObject({ membership: { type: 'CUSTOM_1' } });
    expect(await membershipOf()).toMatchObject({
      type: 'CUSTOM_1',
      name: 'Half-yearly',
      isLifetime: false,
      expiresAt: '2027-06-13T10:00:00.000Z',
      rulesSnapshot: expect.objectContaining({ type: 'CUSTOM_1', discountPercentBasisPoints: 300 }),
    });
    expect((await device.all('sales'))[0]).toMatchObject({ items: [expect.objectContaining({ name: 'Half-yearly', priceRupees: 299 })] });
  });

  it('is renewed as itself by its own days unless others are asked', async () => {
    const snapshot = { type: 'CUSTOM_1', discountPercentBasisPoints: 300 };
    await device.seed('customers', [member({ status: 'ACTIVE', type: 'CUSTOM_1', expiresAt: '2027-01-15T00:00:00.000Z', rulesSnapshot: snapshot })]);
    await sellMembershipOffline(ORG, { customerId: 'cust-1', type: 'YEARLY', action: 'renew', feeRupees: 299 });
    expect(await membershipOf()).toMatchObject({ type: 'CUSTOM_1', expiresAt: '2027-07-14T00:00:00.000Z', rulesSnapshot: snapshot });
    expect((await device.all('sales'))[0]).toMatchObject({ membershipRenew: { extendDays: 180, feeRupees: 299 }, notes: 'Membership renewal — Half-yearly' });
  });

  it('that the programme has switched off is not sold; the yearly plan is', async () => {
    await device.seedMeta({ invoiceSettings: { engagement: { membership: { ...halfYearly, settingsJson: { customTiers: { CUSTOM_1: { enabled: false } } } } } } });
    await device.seed('customers', [member(null)]);
    await sellMembershipOffline(ORG, { customerId: 'cust-1', type: 'CUSTOM_1', action: 'enroll', feeRupees: 499 });
    expect(await membershipOf()).toMatchObject({ type: 'YEARLY', name: 'Gold' });
  });
});

it.each([
  ['the programme is off', { engagement: { membership: { enabled: false } } }, 'cust-1', MEMBERSHIP_NOT_ENABLED_TEXT],
  ['the customer is unknown', { engagement: { membership: membershipSettings } }, 'nobody', MEMBERSHIP_CUSTOMER_NOT_FOUND_TEXT],
])('refuses when %s', async (_case, invoiceSettings, customerId, text) => {
  await device.seedMeta({ invoiceSettings });
  await device.seed('customers', [member(null)]);
  await expect(sellMembershipOffline(ORG, { customerId, type: 'YEARLY', action: 'enroll', feeRupees: 1 })).rejects.toThrow(text);
});
