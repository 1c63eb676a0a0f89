// The cloud stand-in answers the shop calls online in the shapes the device answers offline.
// The stand-in holds the sample records; a device pulls them with the real sync engine and
// answers the same calls from its stores, and both answers must agree on what the pages read.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { clearDevModeUnlock, setActiveBranchId, setActiveOrganizationId, storeDevModeUnlock } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { setSyncEngine } from '../../../sync/syncEngine';
import { cloud, newDevice, openShellWindow, signInAsShell, standInOrigin, type ShellWindow } from '../../../sync/standin/standInCloud';
import { handleLocalApi } from '../../handleLocalApi';
import { refusingWriters } from '../../localWriters';
import { writeShapes } from '../localApiShapes';
import {
  MEMBERSHIP_CASES,
  MEMBERSHIP_SETTINGS,
  READ_CASES,
  REFUSAL_CASES,
  SAMPLE,
  SAMPLE_BRANCH,
  SAMPLE_ORG,
  SAMPLE_RETAIL_CODE,
  WRITE_CASES,
} from '../shapeCases';
import { shapeProblems } from '../shapeProblems';

const OWNER = { email: 'owner@sharmastores.example', password: 'Sharma@2025' };
const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };

interface Answer {
  status: number;
  data: unknown;
  error: { code: string; message: string } | null;
}

async function login(who: { email: string; password: string }): Promise<string> {
  const response = await fetch(`${standInOrigin()}/api/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Kalvendrix-Client': 'native' },
    body: JSON.stringify(who),
  });
  const answer = (await response.json()) as { data: { native: { accessToken: string } } };
  return answer.data.native.accessToken;
}

/** One call to the stand-in as the shell makes it: bearer token, organisation and branch. */
async function ask(token: string, path: string, init: { method?: string; body?: unknown; retail?: boolean; headers?: Record<string, string> } = {}): Promise<Answer> {
  const response = await fetch(`${standInOrigin()}${path}`, {
    method: init.method ?? 'GET',
    headers: {
      Authorization: `Bearer ${token}`,
      'X-Kalvendrix-Client': 'native',
      'X-Organization-Id': SAMPLE_ORG,
      'X-Branch-Id': SAMPLE_BRANCH,
      ...(init.retail ? { 'X-Retail-Unlock-Code': SAMPLE_RETAIL_CODE } : {}),
      ...(init.body === undefined ? {} : { 'Content-Type': 'application/json' }),
      ...init.headers,
    },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  const envelope = (await response.json()) as { data?: unknown; error?: { code: string; message: string } };
  return { status: response.status, data: envelope.data, error: envelope.error ?? null };
}

async function seedCloud(): Promise<void> {
  await cloud.reset();
  const response = await fetch(`${standInOrigin()}/_test/shop/records`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ orgId: SAMPLE_ORG, records: { ...SAMPLE.records, ...SAMPLE.cloudOnlyRecords }, retailUnlockCode: SAMPLE_RETAIL_CODE, shopSettings: MEMBERSHIP_SETTINGS }),
  });
  expect(response.status).toBe(201);
}

let owner: string;
let device: ShellWindow;

async function deviceAnswer(path: string, retail: boolean | undefined): Promise<unknown> {
  setActiveOrganizationId(SAMPLE_ORG);
  setActiveBranchId(SAMPLE_BRANCH);
  if (retail) storeDevModeUnlock(SAMPLE_ORG, SAMPLE_RETAIL_CODE);
  else clearDevModeUnlock(SAMPLE_ORG);
  return handleLocalApi(path, {}, { db: device.db, writers: refusingWriters });
}

beforeAll(async () => {
  await seedCloud();
  await signInAsShell();
  owner = await login(OWNER);
  // The device answers for the same signed-in owner.
  useAuthStore.setState({ role: 'OWNER' });
  device = openShellWindow(newDevice());
  await device.engine.pullFullCatalog(SAMPLE_ORG);
  // The branch configuration as the pages keep it after reading it online (the payment QR's branch account).
  const branches = await ask(owner, '/api/v1/shop/branches');
  localStorage.setItem(`kalvendrix.shop.branchConfig.v1.${SAMPLE_ORG}`, JSON.stringify(branches.data));
});

afterAll(() => {
  setSyncEngine(null);
  clearDevModeUnlock(SAMPLE_ORG);
});

describe('reads: the cloud and a device that pulled the same records', () => {
  it.each(READ_CASES.map((c) => [c.path, c] as const))('GET %s', async (path, readCase) => {
    const online = await ask(owner, path, { retail: readCase.retail });
    expect(online.error).toBeNull();
    expect(shapeProblems(readCase.shape, online.data)).toBeNull();
    const offline = await deviceAnswer(path, readCase.retail);
    expect(shapeProblems(readCase.shape, offline)).toBeNull();
    if (readCase.same) expect(readCase.same(online.data as never)).toEqual(readCase.same(offline as never));
  });

  it.each(REFUSAL_CASES.map((c) => [c.path, c.text] as const))('GET %s is refused with "%s" on both sides', async (path, text) => {
    const online = await ask(owner, path);
    expect(online.status).toBeGreaterThanOrEqual(400);
    expect(online.error?.message).toBe(text);
    await expect(deviceAnswer(path, false)).rejects.toThrow(text);
  });
});

describe('writes online', () => {
  // Each write changes the records: the cloud starts over from the sample afterwards (which
  // also ends every session).
  afterAll(async () => {
    await seedCloud();
    owner = await login(OWNER);
  });

  it('answers every local-first write in the shape the device answers it', async () => {
    for (const write of [...WRITE_CASES, ...MEMBERSHIP_CASES]) {
      const answer = await ask(owner, write.path, { method: write.method, body: write.body });
      expect({ write: write.name, error: answer.error, problems: shapeProblems(write.shape, answer.data) }).toEqual({
        write: write.name,
        error: null,
        problems: null,
      });
    }
  });

  it('applies a repeated bill once: one bill number, the stock moved once, the mobile number found again', async () => {
    const bill = WRITE_CASES.find((write) => write.name === 'a bill')!;
    const clientId = '0b8f6f0e-2a77-4c55-9a55-5c4f6a3d0099';
    const billCount = async () => ((await ask(owner, '/api/v1/shop/sales?limit=100')).data as { items: unknown[] }).items.length;
    const bills = await billCount();
    const first = await ask(owner, bill.path, { method: 'POST', body: { ...bill.body, clientId } });
    const again = await ask(owner, bill.path, { method: 'POST', body: { ...bill.body, clientId } });
    expect(await billCount()).toBe(bills + 1);
    expect(writeShapes.sale.parse(again.data).billNumber).toBe(writeShapes.sale.parse(first.data).billNumber);
    expect(writeShapes.sale.parse(first.data).customerId).toBe('cust-asha');
    const row = await ask(owner, '/api/v1/shop/inventory/lookup?barcode=8901000000011');
    const before = SAMPLE.records.inventory.find((item) => item.id === 'inv-rice-1')!.quantity;
    // The earlier write case sold two as well.
    expect(row.data).toMatchObject({ quantity: before - 4 });
  });

  it('answers a repeated return with the first one, moving the stock back once', async () => {
    const body = { clientId: 'c7d1c2a4-1f0e-4b8e-9d7e-0000000000aa', shopSaleId: 'sale-4', lines: [{ lineKey: 'inv:inv-soap:40', returnQty: 1 }] };
    const headers = { 'X-Branch-Id': 'dc08c72c-c4d2-4cf7-802a-9e5e2746c697' };
    const first = await ask(owner, '/api/v1/shop/returns', { method: 'POST', body, headers });
    const again = await ask(owner, '/api/v1/shop/returns', { method: 'POST', body, headers });
    expect(first.error).toBeNull();
    expect(again.data).toEqual(first.data);
    expect(first.data).toMatchObject({ id: body.clientId, refundAmountPaise: '4000' });
    const soap = await ask(owner, '/api/v1/shop/inventory/lookup?barcode=8901000000059', { headers });
    expect(soap.data).toMatchObject({ quantity: 51 });
  });

  it('gives the stock back for a pushed return whose lines name their stock row only in the line key', async () => {
    const oil = async () => ((await ask(owner, '/api/v1/shop/inventory/lookup?barcode=8901000000042')).data as { quantity: number }).quantity;
    const before = await oil();
    await device.engine.enqueueMutation(SAMPLE_ORG, 'return.create', { shopSaleId: 'sale-3', lines: [{ lineKey: 'inv:inv-oil:155', returnQty: 1 }] });
    await device.engine.runSync(SAMPLE_ORG, { force: true });
    expect(await oil()).toBe(before + 1);
  });

  it('applies every edit of one customer, each a change of its own', async () => {
    for (const name of ['Asha G.', 'Asha Gupta']) {
      const edit = await ask(owner, '/api/v1/shop/customers/cust-asha', { method: 'PATCH', body: { name } });
      expect(edit.data).toMatchObject({ id: 'cust-asha', name });
    }
    expect((await ask(owner, '/api/v1/shop/customers/cust-asha')).data).toMatchObject({ name: 'Asha Gupta' });
  });

  it('refuses a return of more than the bill has left, and a stock edit without a quantity', async () => {
    const over = await ask(owner, '/api/v1/shop/returns', {
      method: 'POST',
      body: { shopSaleId: 'sale-1', lines: [{ lineKey: 'inv:inv-rice-5:649.5', returnQty: 2 }] },
    });
    expect(over).toMatchObject({ status: 400, error: { code: 'VALIDATION_ERROR' } });
    const rename = await ask(owner, '/api/v1/shop/inventory/inv-oil', { method: 'PATCH', body: { name: 'Oil' } });
    expect(rename.status).toBe(400);
    const countAndRename = await ask(owner, '/api/v1/shop/inventory/inv-oil', { method: 'PATCH', body: { quantity: 3, name: 'Oil' } });
    expect(countAndRename.status).toBe(400);
  });

  it("takes the stock list's step, which names the row in the body", async () => {
    const step = await ask(owner, '/api/v1/shop/inventory', { method: 'PATCH', body: { itemId: 'inv-dal', quantity: 9 } });
    expect(step).toMatchObject({ status: 200, data: { itemId: 'inv-dal', quantity: 9 } });
    expect((await ask(owner, '/api/v1/shop/inventory/lookup?barcode=8901000000035')).data).toMatchObject({ quantity: 9 });
  });

  it.each([
    ['SA-NOBODY', 'STAFF_NOT_RECOGNIZED', 'Staff not recognized.'],
    ['8901234567', 'INVALID_BARCODE', 'Please scan a valid staff attendance barcode.'],
  ])('refuses the attendance code %s', async (barcode, code, message) => {
    const answer = await ask(owner, '/api/v1/staff/attendance/scan', { method: 'POST', body: { barcode } });
    expect(answer.error).toEqual(expect.objectContaining({ code, message }));
  });
});

describe('who may ask', () => {
  it('lets the cashier bill and look up stock but not read purchases, the team or the activity trail', async () => {
    const cashier = await login(CASHIER);
    expect((await ask(cashier, '/api/v1/shop/inventory?q=rice')).status).toBe(200);
    expect((await ask(cashier, '/api/v1/shop/billing-staff')).status).toBe(200);
    for (const path of ['/api/v1/shop/purchases', '/api/v1/staff', '/api/v1/shop/activity', '/api/v1/shop/dashboard'])
      expect({ path, status: (await ask(cashier, path)).status }).toEqual({ path, status: 403 });
  });

  it('shows retail bills only to a caller holding the unlock code', async () => {
    const wrong = await ask(owner, '/api/v1/shop/retail-invoices', { headers: { 'X-Retail-Unlock-Code': 'WRONG' } });
    expect((wrong.data as { items: unknown[] }).items).toEqual([]);
    const check = await ask(owner, '/api/v1/shop/retail-unlock', { method: 'POST', body: { password: SAMPLE_RETAIL_CODE } });
    expect(check.data).toEqual({ ok: true });
    const bad = await ask(owner, '/api/v1/shop/retail-unlock', { method: 'POST', body: { password: 'NOPE' } });
    expect(bad.data).toEqual({ ok: false });
  });
});
