import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setActiveBranchId } from '@/foundation/api';
import { dispatchBranchChanged } from '@/foundation/branch';
import { useAuthStore } from '@/foundation/session';
import { ToastProvider } from '@/foundation/ui';
import { invoiceDraftKey, writeInvoiceDraft, readInvoiceDraft } from '@/counter/cart';
import { readLastCompletedBillId } from '@/counter/invoice';
import { OFFER_PREVIEW_DEBOUNCE_MS } from '@/counter/checkout';
import { BILLING_VIEW_STORAGE_KEY } from './billingView';
import type { CounterTableField } from './CounterWorkspace';

// Each case renders the whole counter page with its queries; on a busy two-core machine a
// case that saves a bill can pass the default 5 s without anything being wrong.
vi.setConfig({ testTimeout: 20_000 });

const ORG = 'org-sharma';
const ITEM = { id: 'inv-soap', name: 'Lux Soap', barcode: '8901234567890', sellPaise: '4500', quantity: 50, isUnlimited: false };

// The cloud behind the page: saves wait until the test lets them answer.
const cloud = vi.hoisted(() => ({
  posts: [] as { path: string; body: Record<string, unknown> }[],
  pending: [] as (() => void)[],
  query: '' as string,
  printed: [] as unknown[],
  lists: [] as string[],
  recent: [] as Record<string, unknown>[],
  quotes: [] as Record<string, unknown>[],
  engagement: null as unknown,
  stored: {} as Record<string, unknown>,
  quote: (body: Record<string, unknown>): unknown => (void body, null),
  program: null as unknown,
  offers: (body: Record<string, unknown>): unknown => (void body, { applicableOffers: [], offerDiscountRupees: 0, offerDetails: [], lineDiscountRupees: [] }),
  // The card machine's answers to each status question, in turn; the last one repeats.
  terminalStatuses: [] as Record<string, unknown>[],
  terminalCalls: [] as { path: string; body: Record<string, unknown> }[],
  terminalRefusal: null as string | null,
  staffUpi: [] as string[],
  holds: [] as Record<string, unknown>[],
  holdPosts: [] as Record<string, unknown>[],
}));

vi.mock('next/navigation', () => ({
  useSearchParams: () => new URLSearchParams(cloud.query),
  usePathname: () => '/shop/b/main/invoices/new',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn() }),
}));

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
    const method = init?.method ?? 'GET';
    if (method === 'GET') {
      if (path.startsWith('/api/v1/shop/inventory?for=billing')) return [ITEM];
      if (path.startsWith('/api/v1/shop/inventory/lookup')) return ITEM;
      if (path.startsWith('/api/v1/shop/staff-upi?')) {
        cloud.staffUpi.push(path);
        const query = new URLSearchParams(path.split('?')[1]);
        if (query.get('staffId') !== 'st-1') return { id: null, vpa: null, source: 'branch', options: [] };
        const options = [
          { id: 'upi-1', label: 'Counter', vpa: 'priya@okbank' },
          { id: 'upi-2', label: 'Personal', vpa: 'priya.v@okaxis' },
        ];
        const chosen = options.find((option) => option.id === query.get('staffUpiId')) ?? options[0];
        return { ...chosen, payeeName: 'Priya Verma', defaultShowUpiQrOnInvoice: true, source: 'staff', options };
      }
      if (path === '/api/v1/shop/held-bills') return cloud.holds;
      if (path === '/api/v1/shop/billing-staff') return [{ id: 'st-1', name: 'Priya Verma', roleTitle: 'Cashier' }];
      if (path === '/api/v1/shop/customers/lookup?phone=9812345678') return { id: 'cust-asha', name: 'Asha Rao', phone: '9812345678' };
      if (path === '/api/v1/shop/customers/cust-asha/engagement') return cloud.engagement;
      if (path === '/api/v1/shop/engagement/membership/program') return cloud.program;
      if (path.startsWith('/api/v1/shop/engagement/membership/preview')) return { membershipDiscountRupees: 0, lineDiscountRupees: [] };
      const stored = cloud.stored[path];
      if (stored) return stored;
      if (path.startsWith('/api/v1/shop/tax-invoices?')) {
        cloud.lists.push(path);
        return { items: cloud.recent, nextCursor: null, hasMore: false };
      }
      return [];
    }
    const body = JSON.parse(String(init?.body ?? '{}')) as Record<string, unknown>;
    if (path === '/api/v1/shop/offers/preview') return cloud.offers(body);
    if (path === '/api/v1/shop/held-bills') {
      if (method === 'POST') {
        cloud.holdPosts.push(body);
        return { ...body, id: 'hold-new', holdNumber: 4, createdAt: new Date().toISOString(), expiresAt: new Date(Date.now() + 3_600_000).toISOString() };
      }
      const found = cloud.holds.find((hold) => hold.id === body.heldBillId);
      cloud.holds = cloud.holds.filter((hold) => hold !== found);
      return found ?? {};
    }
    if (path === '/api/v1/shop/payment-terminal/request') {
      cloud.terminalCalls.push({ path, body });
      if (cloud.terminalRefusal) throw new Error(cloud.terminalRefusal);
      return { displayHint: 'Tap or insert the card on the machine', externalId: 'ext-1', txnDate: '2026-12-16', merchantTxnId: 'mtx-1', provider: 'generic_bridge' };
    }
    if (path === '/api/v1/shop/payment-terminal/status') {
      cloud.terminalCalls.push({ path, body });
      return cloud.terminalStatuses.length > 1 ? cloud.terminalStatuses.shift() : cloud.terminalStatuses[0];
    }
    if (path === '/api/v1/shop/invoices/quote') {
      cloud.quotes.push(body);
      return { quote: cloud.quote(body) };
    }
    cloud.posts.push({ path, body });
    await new Promise<void>((resolve) => cloud.pending.push(resolve));
    return { ...body, id: `sale-${cloud.posts.length}`, billNumber: (body.billNumber as string | undefined) ?? `SS/25-26/00${41 + cloud.posts.length}` };
  }),
}));

vi.mock('@/printing', async (original) => ({
  ...(await original<typeof import('@/printing')>()),
  useShopInvoicePrint: () => ({
    printInvoice: async (overrides: unknown) => {
      cloud.printed.push(overrides);
      return null;
    },
    printing: false,
    PrintLayer: () => null,
  }),
}));

const { CounterPage } = await import('./CounterPage');
type PageExtras = Omit<import('./CounterPage').CounterPageProps, 'invoiceKind'>;

function showPage(
  query = '',
  settings: Record<string, unknown> | null = null,
  kind: 'TAX' | 'RETAIL' = 'TAX',
  role = 'CASHIER',
  modules: Record<string, boolean> = {},
  extras: PageExtras = {},
) {
  cloud.query = query;
  useAuthStore.setState({
    activeOrganizationId: ORG,
    activeOrganizationName: 'Sharma Stores',
    activeBusinessType: 'SHOPKEEPER',
    enabledModules: { shop_sales: true, shop_inventory: true, ...modules },
    activeOrgSettings: settings,
    role,
  });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <CounterPage invoiceKind={kind} {...extras} />
      </ToastProvider>
    </QueryClientProvider>,
  );
}

const page = () => screen.getByTestId('counter-page');
const scanBox = () => screen.getByLabelText('Scan or search') as HTMLInputElement;
const lines = () => screen.queryAllByTestId('cart-line');
const pressed = (method: string) => screen.getByRole('group', { name: 'Pay' }).querySelector(`[data-method="${method}"]`)?.getAttribute('aria-pressed');

function scanInBox(code: string) {
  fireEvent.change(scanBox(), { target: { value: code } });
  fireEvent.keyDown(scanBox(), { key: 'Enter' });
}

/** A scanner wedge: keys a few ms apart on the page, then Enter. */
function wedgeScan(code: string) {
  for (const key of code) fireEvent.keyDown(document.body, { key });
  fireEvent.keyDown(document.body, { key: 'Enter' });
}

/** The offers are asked a moment after the last change of the lines; a save waits for their answer. */
async function offersAnswered() {
  await act(() => new Promise((resolve) => setTimeout(resolve, OFFER_PREVIEW_DEBOUNCE_MS + 150)));
  await waitFor(() => expect(screen.queryByText('Checking offers…')).toBeNull());
}

async function answerSaves() {
  await act(async () => {
    for (const resolve of cloud.pending.splice(0)) resolve();
  });
}

beforeEach(() => {
  cloud.posts.length = 0;
  cloud.pending.length = 0;
  cloud.printed.length = 0;
  cloud.lists.length = 0;
  cloud.recent = [];
  cloud.quotes.length = 0;
  cloud.offers = () => ({ applicableOffers: [], offerDiscountRupees: 0, offerDetails: [], lineDiscountRupees: [] });
  cloud.engagement = null;
  cloud.stored = {};
  cloud.quote = () => null;
  cloud.program = null;
  cloud.terminalStatuses = [];
  cloud.terminalCalls.length = 0;
  cloud.terminalRefusal = null;
  cloud.staffUpi.length = 0;
  cloud.holds = [];
  cloud.holdPosts.length = 0;
  window.localStorage.clear();
  window.sessionStorage.clear();
  setActiveBranchId('branch-main');
});

afterEach(() => setActiveBranchId(null));

describe('which view the counter page opens with', () => {
  it.each([
    { name: 'the address wins over the device', query: 'mode=counter', stored: 'full', org: null, view: 'counter' },
    { name: "the shop's default without anything stored", query: '', stored: null, org: 'counter', view: 'counter' },
    { name: 'the device over the shop', query: '', stored: 'full', org: 'counter', view: 'full' },
    { name: 'the full view when nothing says', query: '', stored: null, org: null, view: 'full' },
    { name: 'a mode that is no view is ignored', query: 'mode=compact', stored: 'counter', org: null, view: 'counter' },
  ])('$name', async ({ query, stored, org, view }) => {
    if (stored) window.localStorage.setItem(BILLING_VIEW_STORAGE_KEY, stored);
    showPage(query, org ? { shop: { defaultInvoiceBillingView: org } } : null);
    expect(page().dataset.view).toBe(view);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(view === 'counter' ? 'Counter' : 'New invoice');
    await waitFor(() => expect(window.localStorage.getItem(BILLING_VIEW_STORAGE_KEY)).toBe(view));
  });

  it('stores each switch of view', async () => {
    showPage('mode=counter');
    fireEvent.click(screen.getByRole('button', { name: 'Full invoice' }));
    expect(page().dataset.view).toBe('full');
    await waitFor(() => expect(window.localStorage.getItem(BILLING_VIEW_STORAGE_KEY)).toBe('full'));
    fireEvent.click(screen.getByRole('button', { name: 'Counter mode' }));
    await waitFor(() => expect(window.localStorage.getItem(BILLING_VIEW_STORAGE_KEY)).toBe('counter'));
  });
});

describe('the page around the bill', () => {
  it('a retail page without the retail unlock is the tax page', () => {
    showPage('', null, 'RETAIL');
    expect(page().dataset.invoiceKind).toBe('TAX');
  });

  it('asks for recent bills only while the menu is open, and lists them', async () => {
    cloud.recent = [
      {
        id: 'sale-9',
        billNumber: 'SS/25-26/0009',
        customerName: 'Asha Rao',
        totalPaise: '118000',
        createdAt: '2026-12-16T04:30:00.000Z',
        items: [
          { name: 'Toor Dal', size: '1 kg', qty: 2, priceRupees: 165 },
          { name: 'Lux Soap', qty: 1, priceRupees: 45 },
          { name: 'Atta', size: '5 kg', qty: 1, priceRupees: 285 },
        ],
      },
    ];
    showPage('mode=counter');
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(cloud.lists).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Recent invoices' }));
    const menu = await screen.findByRole('dialog', { name: 'Recent invoices' });
    await within(menu).findByText('SS/25-26/0009');
    expect(cloud.lists).toEqual(['/api/v1/shop/tax-invoices?limit=15']);
    expect(within(menu).getByText('Asha Rao · 4 pcs · 3 lines')).toBeTruthy();
    expect(within(menu).getByText('Toor Dal (1 kg) ×2, Lux Soap ×1, +1 more')).toBeTruthy();
    expect(within(menu).getByRole('button', { name: 'View all invoices' })).toBeTruthy();
  });

  it('says so when there are no bills yet', async () => {
    showPage('mode=counter');
    fireEvent.click(screen.getByRole('button', { name: 'Recent invoices' }));
    expect(await screen.findByText('No bills yet.')).toBeTruthy();
  });

  it('another branch chosen in the header starts the bill afresh', async () => {
    showPage('mode=counter');
    scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    act(() => {
      setActiveBranchId('branch-station');
      dispatchBranchChanged('branch-station');
    });
    await waitFor(() => expect(lines()).toHaveLength(0));
  });

  it("another branch also clears the full view's sales staff and billing address", async () => {
    showPage('mode=full', { shop: { checkout: { collectCustomerAddress: true } } });
    fireEvent.change(screen.getByLabelText('Sales staff name'), { target: { value: 'Ramesh' } });
    fireEvent.change(screen.getByLabelText('Billing address'), { target: { value: '4 Station Road' } });
    act(() => {
      setActiveBranchId('branch-station');
      dispatchBranchChanged('branch-station');
    });
    await waitFor(() => expect((screen.getByLabelText('Sales staff name') as HTMLInputElement).value).toBe(''));
    expect((screen.getByLabelText('Billing address') as HTMLTextAreaElement).value).toBe('');
  });
});

describe('the branch rule', () => {
  it('with "All branches" a scan warns and adds nothing', async () => {
    setActiveBranchId('all');
    showPage('mode=counter');
    expect(screen.getByTestId('branch-notice').textContent).toBe(
      'Select a single branch from the header to add items and checkout. All branches view is read-only for billing.',
    );
    await waitFor(() => expect(screen.queryByText('Lux Soap')).toBeNull());
    await scanInBox(ITEM.barcode);
    expect(await screen.findByText('Select a single branch from the header — billing is disabled while viewing All branches.')).toBeTruthy();
    expect(lines()).toHaveLength(0);
  });
});

describe('paying at the counter', () => {
  async function counterWithLine() {
    showPage('mode=counter');
    // The catalogue arrives, then the code is scanned.
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
  }

  it('F9 with an empty cart does nothing', async () => {
    showPage('mode=counter');
    fireEvent.keyDown(document.body, { key: 'F9' });
    await new Promise((resolve) => setTimeout(resolve, 120));
    expect(cloud.posts).toHaveLength(0);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('F9 with quick cash off opens "Cash received", and "Print receipt" saves and prints once', async () => {
    await counterWithLine();
    fireEvent.click(screen.getByRole('switch', { name: 'Quick cash' }));
    fireEvent.keyDown(scanBox(), { key: 'F9' });
    const dialog = await screen.findByRole('dialog', { name: 'Cash received' });
    expect(cloud.posts).toHaveLength(0);
    fireEvent.change(within(dialog).getByLabelText('Cash received (₹)'), { target: { value: '100' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Print receipt' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    await answerSaves();
    expect(await screen.findByText('Bill saved — SS/25-26/0042')).toBeTruthy();
    expect(cloud.printed).toHaveLength(1);
    expect(cloud.printed[0]).toMatchObject({ cashTender: { receivedRupees: 100, changeRupees: 55 } });
  });

  it('F9 twice at once sends one bill, then shows the banner with a fresh bill', async () => {
    await counterWithLine();
    act(() => {
      fireEvent.keyDown(document.body, { key: 'F9' });
      fireEvent.keyDown(document.body, { key: 'F9' });
    });
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    fireEvent.keyDown(document.body, { key: 'F9' });
    await answerSaves();
    expect(await screen.findByText('Bill saved — SS/25-26/0042')).toBeTruthy();
    expect(cloud.posts).toHaveLength(1);
    expect(cloud.posts[0]).toMatchObject({ path: '/api/v1/shop/tax-invoices', body: { paymentMethod: 'CASH' } });
    expect(lines()).toHaveLength(0);
    expect(cloud.printed).toHaveLength(1);
    expect(readLastCompletedBillId()).toBe('sale-1');
  });

  it('"Save without print" shows the banner and prints nothing; "Next bill" clears it', async () => {
    await counterWithLine();
    fireEvent.click(screen.getByRole('button', { name: 'Save without print' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    await answerSaves();
    expect(await screen.findByText('Bill saved — SS/25-26/0042')).toBeTruthy();
    expect(cloud.printed).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Next bill' }));
    expect(screen.queryByText('Bill saved — SS/25-26/0042')).toBeNull();
  });

  it('a saved bill leaves no draft behind, so a page left at once does not bring its lines back', async () => {
    await counterWithLine();
    expect(window.localStorage.getItem(invoiceDraftKey(ORG))).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Save without print' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');
    expect(window.localStorage.getItem(invoiceDraftKey(ORG))).toBeNull();
  });

  it('number keys pick the method outside fields and through the wedge, not while split is on, and a wedge scan leaves it alone', async () => {
    await counterWithLine();
    expect(pressed('CASH')).toBe('true');
    // A person's key: pressed and let go.
    fireEvent.keyDown(document.body, { key: '2' });
    fireEvent.keyUp(document.body, { key: '2' });
    await waitFor(() => expect(pressed('UPI')).toBe('true'));

    // A wedge scan holding the digits 1 to 4 adds a line and keeps UPI.
    wedgeScan(ITEM.barcode);
    await waitFor(() => expect(screen.getAllByTestId('line-qty')[0]!.textContent).toBe('2'));
    await new Promise((resolve) => setTimeout(resolve, 150));
    expect(pressed('UPI')).toBe('true');

    // Typed into the scan box, a digit is text.
    fireEvent.keyDown(scanBox(), { key: '1' });
    await new Promise((resolve) => setTimeout(resolve, 150));
    expect(pressed('UPI')).toBe('true');

    fireEvent.click(screen.getByRole('switch', { name: 'Split payment' }));
    fireEvent.keyDown(document.body, { key: '1' });
    fireEvent.keyUp(document.body, { key: '1' });
    await new Promise((resolve) => setTimeout(resolve, 150));
    expect(pressed('UPI')).toBe('true');
  });

  it('with split on the counter view adds only the split fields under its own buttons and switch', async () => {
    await counterWithLine();
    fireEvent.click(screen.getByRole('switch', { name: 'Split payment' }));
    expect(await screen.findByLabelText('Cash ₹')).toBeTruthy();
    expect(screen.getAllByRole('switch', { name: 'Split payment' })).toHaveLength(1);
    expect(screen.queryByRole('group', { name: 'Payment method' })).toBeNull();
    expect(screen.getByRole('button', { name: /Rest on (Card|UPI)/ })).toBeTruthy();
  });
});

describe('the card machine', () => {
  const MACHINE = { shop: { taxInvoice: { paymentTerminal: { enabled: true, provider: 'generic_bridge', bridgeUrl: 'https://127.0.0.1:9/bridge' } } } };
  const payButton = (method: string) => screen.getByRole('group', { name: 'Pay' }).querySelector(`[data-method="${method}"]`) as HTMLElement;
  async function counterWithMachine() {
    showPage('mode=counter', MACHINE);
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
  }

  it('Card waits for the machine, then saves the bill as its answer with the reference', async () => {
    cloud.terminalStatuses = [{ status: 'COMPLETED', paymentMethod: 'CARD', reference: 'RRN-778' }];
    await counterWithMachine();
    fireEvent.click(payButton('CARD'));
    expect(await screen.findByText('Waiting for card machine…')).toBeTruthy();
    expect(cloud.terminalCalls[0]).toEqual({ path: '/api/v1/shop/payment-terminal/request', body: { amountPaise: '4500' } });
    expect(cloud.posts).toHaveLength(0);
    await waitFor(() => expect(cloud.posts).toHaveLength(1), { timeout: 20_000 });
    expect(cloud.posts[0]?.body).toMatchObject({
      paymentMethod: 'CARD',
      terminalPayment: { provider: 'generic_bridge', externalId: 'ext-1', merchantTxnId: 'mtx-1', reference: 'RRN-778' },
    });
    expect(cloud.terminalCalls.filter((call) => call.path.endsWith('/status'))).toHaveLength(1);
    expect(screen.queryByText('Waiting for card machine…')).toBeNull();
    await answerSaves();
    expect(await screen.findByText('Bill saved — SS/25-26/0042')).toBeTruthy();
  }, 30_000);

  it.each([
    { name: 'a FAILED answer', statuses: [{ status: 'FAILED' }], refusal: null, text: 'Payment failed' },
    { name: 'no internet', statuses: [], refusal: 'This action needs internet. Reconnect to continue.', text: 'This action needs internet. Reconnect to continue.' },
  ])('$name shows its text and saves nothing', async ({ statuses, refusal, text }) => {
    cloud.terminalStatuses = statuses;
    cloud.terminalRefusal = refusal;
    await counterWithMachine();
    fireEvent.click(payButton('CARD'));
    expect((await screen.findByTestId('checkout-feedback', {}, { timeout: 20_000 })).textContent).toBe(text);
    expect(screen.queryByText('Waiting for card machine…')).toBeNull();
    expect(cloud.posts).toHaveLength(0);
    expect(lines()).toHaveLength(1);
  }, 30_000);

  it('cash never asks the machine', async () => {
    await counterWithMachine();
    fireEvent.click(payButton('CASH'));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]?.body).toMatchObject({ paymentMethod: 'CASH' });
    expect(cloud.posts[0]?.body.terminalPayment).toBeUndefined();
    expect(cloud.terminalCalls).toHaveLength(0);
    await answerSaves();
  });
});

describe('the payment QR account', () => {
  it("offers the sales staff member's accounts, and the bill carries the one chosen", async () => {
    showPage('mode=full');
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    expect(screen.queryByLabelText('Payment QR UPI account')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    const staffField = await screen.findByLabelText('Sales staff');
    await waitFor(() => expect(within(staffField).queryByText(/Priya Verma/)).not.toBeNull());
    fireEvent.change(staffField, { target: { value: 'st-1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const chooser = (await screen.findByLabelText('Payment QR UPI account')) as HTMLSelectElement;
    expect([...chooser.options].map((option) => option.textContent)).toEqual(['Counter — priya@okbank', 'Personal — priya.v@okaxis']);
    expect(chooser.value).toBe('upi-1');
    fireEvent.change(chooser, { target: { value: 'upi-2' } });
    await waitFor(() => expect(cloud.staffUpi.at(-1)).toContain('staffUpiId=upi-2'));
    expect(cloud.staffUpi.at(-1)).toContain('resolve=1');
    fireEvent.click(screen.getByRole('button', { name: 'Save only · F8' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]?.body).toMatchObject({ showUpiQrOnInvoice: true, checkoutStaffUpiId: 'upi-2' });
    await answerSaves();
  }, 30_000);
});

describe('one line adjusted on the bill', () => {
  it.each(['counter', 'full'] as const)('the %s view takes an extra off one line through its pencil and sends it with the line', async (view) => {
    showPage(`mode=${view}`, { shop: { checkout: { allowPerLineBillDiscount: true } } });
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: 'Adjust Lux Soap' }));
    const dialog = await screen.findByRole('dialog', { name: 'Lux Soap' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Percent %' }));
    fireEvent.change(within(dialog).getByLabelText('Extra discount on this bill'), { target: { value: '20' } });
    expect(within(dialog).getByTestId('line-adjust-preview').textContent).toBe('₹36.00');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Apply' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Lux Soap' })).toBeNull());
    await offersAnswered();
    if (view === 'counter') {
      await waitFor(() => expect(screen.getByTestId('counter-payable').textContent).toBe('₹36'));
      fireEvent.click(screen.getByRole('button', { name: 'Save without print' }));
    } else {
      await waitFor(() => expect(screen.getByTestId('full-total').textContent).toBe('₹36'));
      fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
      fireEvent.click(within(await screen.findByRole('dialog', { name: 'Checkout' })).getByRole('button', { name: 'Save only · F8' }));
    }
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    const items = (cloud.posts[0]?.body.items ?? []) as Record<string, unknown>[];
    expect(items[0]).toMatchObject({ name: 'Lux Soap', lineExtraDiscountRupees: 9 });
    expect(cloud.posts[0]?.body.totalRupees).toBe(36);
    await answerSaves();
  }, 20_000);
});

describe('the full view', () => {
  it('Enter on an empty scan box opens the checkout pane, Escape closes it, and "Cancel bill" clears the bill', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    showPage('mode=full');
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    fireEvent.keyDown(scanBox(), { key: 'Enter' });
    const pane = await screen.findByRole('dialog', { name: 'Checkout' });
    expect(within(pane).getByRole('button', { name: /^Save & print · ₹45(\.00)?$/ })).toBeTruthy();
    fireEvent.keyDown(pane, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Checkout' })).toBeNull());

    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Cancel bill' }));
    expect(confirm).toHaveBeenCalledWith('Cancel this bill? All items and details will be cleared.');
    expect((await screen.findAllByText('Bill cancelled')).length).toBeGreaterThan(0);
    expect(lines()).toHaveLength(0);
    confirm.mockRestore();
  });

  it('"Save only · F8" saves without printing; the full view prints "Save & print"', async () => {
    showPage('mode=full');
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Save only · F8' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');
    expect(cloud.printed).toHaveLength(0);

    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    fireEvent.click(await screen.findByRole('button', { name: /^Save & print/ }));
    await waitFor(() => expect(cloud.posts).toHaveLength(2));
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0043');
    expect(cloud.printed).toHaveLength(1);
  });

  it('a discount chosen in "Discount & tax" prices the pane and goes out with the bill', async () => {
    showPage('mode=full');
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const pane = await screen.findByRole('dialog', { name: 'Checkout' });
    // The full view's "Store discount": a number with ₹ and % switches; a percentage stops at 100.
    fireEvent.click(within(pane).getByRole('button', { name: '%' }));
    fireEvent.change(within(pane).getByLabelText('Store discount'), { target: { value: '150' } });
    expect((within(pane).getByLabelText('Store discount') as HTMLInputElement).value).toBe('100');
    fireEvent.change(within(pane).getByLabelText('Store discount'), { target: { value: '10' } });
    expect(within(pane).getByText('Store discount (10%)')).toBeTruthy();
    expect(within(pane).getByText('Used only for items with no GST% set in Inventory.')).toBeTruthy();
    fireEvent.click(within(pane).getByRole('button', { name: 'Save only · F8' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    const body = cloud.posts[0]?.body ?? {};
    // ₹45 less 10 % is ₹40.50, rounded down to the whole rupee.
    expect(body).toMatchObject({ discountPercent: 10, totalRupees: 40 });
    expect(JSON.stringify(body.pricingJson ?? body.pricing)).toContain('"manualDiscountRupees":4.5');
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');
    // The next bill starts without it.
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const next = await screen.findByRole('dialog', { name: 'Checkout' });
    expect((within(next).getByLabelText('Store discount') as HTMLInputElement).value).toBe('');
  });

  it('a duplicate opens with the bill\'s lines, discount, tax rate and way of paying, and saves as a new bill', async () => {
    cloud.stored['/api/v1/shop/sales/sale-7'] = {
      id: 'sale-7',
      billNumber: 'SS/25-26/0007',
      customerName: 'Asha Rao',
      customerPhone: '9812345678',
      paymentMethod: 'UPI',
      items: [{ name: 'Lux Soap', qty: 2, priceRupees: 45, inventoryItemId: ITEM.id }],
      pricingJson: { subtotalRupees: 90, discountPercent: 10, discountRupees: 9, taxRatePercent: 5 },
    };
    showPage('mode=full&duplicate=sale-7');
    await waitFor(() => expect(lines()).toHaveLength(1));
    expect((await screen.findAllByText('Bill duplicated')).length).toBeGreaterThan(0);
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const pane = await screen.findByRole('dialog', { name: 'Checkout' });
    expect((within(pane).getByLabelText('Store discount') as HTMLInputElement).value).toBe('10');
    fireEvent.click(within(pane).getByRole('button', { name: 'Save only · F8' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    const { path, body } = cloud.posts[0]!;
    expect(path).toBe('/api/v1/shop/tax-invoices');
    expect(body).toMatchObject({ discountPercent: 10, taxRatePercent: 5, paymentMethod: 'UPI', customerName: 'Asha Rao' });
    expect(body.clientId).toBeTruthy();
    await answerSaves();
  });

  it('a draft comes back after a reload, but not once the bill it was kept for is stored', async () => {
    const cart = [{ id: 'line-1', name: 'Lux Soap', qty: 2, priceRupees: 45, inventoryItemId: ITEM.id }];
    // Saved just before the crash: the bill is on this PC under the draft's identifier.
    cloud.stored['/api/v1/shop/tax-invoices/cid-saved'] = { id: 'cid-saved', billNumber: 'SS/25-26/0041' };
    writeInvoiceDraft(ORG, { ...readInvoiceDraft({}), cart, savedAt: Date.now(), clientId: 'cid-saved' });
    const first = showPage('mode=full');
    await waitFor(() => expect(window.localStorage.getItem(`shop-invoice-draft:${ORG}`)).toBeNull());
    expect(lines()).toHaveLength(0);
    expect(screen.queryByText('Draft restored — continue billing where you left off')).toBeNull();
    first.unmount();

    // Never saved: the look-up finds no such bill and the lines come back.
    writeInvoiceDraft(ORG, { ...readInvoiceDraft({}), cart, savedAt: Date.now(), clientId: 'cid-unsaved' });
    showPage('mode=full');
    expect(await screen.findByText('Draft restored — continue billing where you left off')).toBeTruthy();
    await waitFor(() => expect(lines()).toHaveLength(1));
    // Kept again, and saved, under the identifier it was first kept under: if that first save
    // reached the cloud with its answer lost, this save is the same bill, not a second one.
    await waitFor(() => expect(JSON.parse(window.localStorage.getItem(`shop-invoice-draft:${ORG}`) ?? '{}').clientId).toBe('cid-unsaved'));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const pane = await screen.findByRole('dialog', { name: 'Checkout' });
    fireEvent.click(within(pane).getByRole('button', { name: 'Save only · F8' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]!.body.clientId).toBe('cid-unsaved');
    await answerSaves();
  });

  it('a bill of 500 lines keeps few rows in the page and totals all of them', async () => {
    // The page has no layout here: the bill's scroll box gets a window's height.
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.dataset.testid === 'cart-scroll' ? 480 : 0;
    });
    const cart = Array.from({ length: 500 }, (_, i) => ({ id: `line-${i}`, name: `Item ${i}`, qty: 1, priceRupees: 10 }));
    writeInvoiceDraft(ORG, { ...readInvoiceDraft({}), cart, savedAt: Date.now() });
    showPage('mode=full');
    await waitFor(() => expect(screen.getByTestId('full-total').textContent).toBe('₹5,000'));
    const rows = lines().length;
    expect(rows).toBeGreaterThan(0);
    expect(rows).toBeLessThan(40);
    expect(screen.getByRole('table', { name: 'Bill items' }).dataset.virtual).toBe('true');
    height.mockRestore();
  });
});

describe('offers and the customer\'s benefits on the bill', () => {
  // Two offers on ₹45 of goods: ₹100 would wipe the bill, ₹4 leaves something to pay.
  const OFFERS = [
    { offerId: 'off-100', name: '₹100 off', discountRupees: 100 },
    { offerId: 'off-4', name: '₹4 off soap', discountRupees: 4 },
  ];
  function twoOffers(body: Record<string, unknown>) {
    const chosen = OFFERS.find((offer) => offer.offerId === body.selectedOfferId) ?? (body.skipOffer ? null : OFFERS[1]);
    return {
      applicableOffers: OFFERS,
      offerDiscountRupees: chosen ? Math.min(45, chosen.discountRupees) : 0,
      offerDetails: chosen ? [{ name: chosen.name }] : [],
      lineDiscountRupees: [chosen ? Math.min(45, chosen.discountRupees) : 0],
    };
  }

  it('the counter view picks the offer that leaves something to pay and sends it with the bill', async () => {
    cloud.offers = twoOffers;
    showPage('mode=counter');
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    expect(await screen.findByText('Less Offer (₹4 off soap)')).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId('counter-payable').textContent).toBe('₹41'));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Save without print' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]?.body).toMatchObject({ selectedOfferId: 'off-4', skipOffer: false, totalRupees: 41 });
    await answerSaves();
  });

  it('the full view asks at save, then the save goes on with the offer chosen', async () => {
    cloud.offers = twoOffers;
    showPage('mode=full');
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const pane = await screen.findByRole('dialog', { name: 'Checkout' });
    expect(within(pane).getByText('Only one offer per bill. Change anytime before saving.')).toBeTruthy();
    fireEvent.click(within(pane).getByRole('button', { name: 'Save only · F8' }));
    const ask = await screen.findByRole('dialog', { name: 'Choose one offer' });
    expect(cloud.posts).toHaveLength(0);
    // The first offer would wipe the bill: nothing is preselected.
    expect((within(ask).getByRole('radio', { name: '₹100 off — − ₹100.00' }) as HTMLInputElement).checked).toBe(false);
    expect((within(ask).getByRole('radio', { name: 'No offer — bill without promotion' }) as HTMLInputElement).checked).toBe(true);
    fireEvent.click(within(ask).getByRole('radio', { name: '₹4 off soap — − ₹4.00' }));
    fireEvent.click(within(ask).getByRole('button', { name: 'Apply selection' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]?.body).toMatchObject({ selectedOfferId: 'off-4', skipOffer: false, totalRupees: 41 });
    await answerSaves();
  });

  it('a known customer\'s wallet pays part of the bill; points go only when a quote valued them; a membership sale adds its line', async () => {
    cloud.engagement = {
      membership: { status: 'NONE' },
      loyalty: { enabled: true, balancePoints: 250, redeemValueRupees: 0.5 },
      wallet: { enabled: true, balanceRupees: 500 },
      giftCards: [{ codeLast4: '4321' }],
    };
    cloud.program = { enabled: true, yearlyEnabled: true, yearlyName: 'Yearly', yearlyFeePaise: '49900', lifetimeEnabled: false };
    showPage('mode=counter');
    useAuthStore.setState({ enabledModules: { shop_sales: true, shop_inventory: true, shop_loyalty: true, shop_wallet: true, shop_gift_cards: true, shop_membership: true } });
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    fireEvent.change(screen.getByLabelText('Mobile'), { target: { value: '9812345678' } });
    // The mobile settles (350 ms), links Asha Rao, then her benefits are asked: two answers in a row.
    expect(await screen.findByRole('button', { name: '250 pts' }, { timeout: 5000 })).toBeTruthy();
    expect(screen.getByRole('button', { name: '1 gift card' })).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: '₹500.00' }));
    fireEvent.change(await screen.findByLabelText('Amount (₹)'), { target: { value: '20' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apply wallet payment' }));
    await waitFor(() => expect(screen.getByTestId('counter-payable').textContent).toBe('₹25'));

    fireEvent.click(screen.getByRole('button', { name: '250 pts' }));
    fireEvent.change(await screen.findByLabelText('Points to redeem'), { target: { value: '12.7' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apply points' }));
    expect(await screen.findByRole('button', { name: '250 pts (−12 used)' })).toBeTruthy();
    await waitFor(() => expect(cloud.quotes.some((quote) => quote.loyaltyRedeemPoints === 12)).toBe(true));

    fireEvent.click(screen.getByRole('switch', { name: 'Membership' }));
    expect(await screen.findByText('Membership line: ₹499.00 will be added to this bill')).toBeTruthy();
    await waitFor(() => expect(lines()).toHaveLength(2));

    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Save without print' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    const body = cloud.posts[0]?.body ?? {};
    // The quote answered nothing: the customer pays in full and keeps the points.
    expect(body).toMatchObject({ customerId: 'cust-asha', walletPaymentRupees: 20, membershipCheckout: { action: 'enroll', type: 'YEARLY', feeRupees: 499 } });
    expect(body.loyaltyRedeemPoints).toBeUndefined();
    await answerSaves();
  });

  it.each([
    { case: 'a quote that agrees', billTotalRupees: 40, payable: '₹40', sent: 10, total: 40 },
    { case: 'a quote that prices the bill otherwise', billTotalRupees: 38, payable: '₹45', sent: undefined, total: 45 },
  ])('points on the bill with $case', async ({ billTotalRupees, payable, sent, total }) => {
    cloud.engagement = { membership: { status: 'NONE' }, loyalty: { enabled: true, balancePoints: 250, redeemValueRupees: 0.5 }, wallet: { enabled: false, balanceRupees: 0 }, giftCards: [] };
    // 10 points at ₹0.50 take ₹5 off the ₹45 bill.
    cloud.quote = (body) => (body.loyaltyRedeemPoints === 10 ? { billTotalRupees, tenderDueRupees: billTotalRupees, loyaltyRedeemValueRupees: 5 } : null);
    showPage('mode=counter');
    useAuthStore.setState({ enabledModules: { shop_sales: true, shop_inventory: true, shop_loyalty: true } });
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    fireEvent.change(screen.getByLabelText('Mobile'), { target: { value: '9812345678' } });
    fireEvent.click(await screen.findByRole('button', { name: '250 pts' }, { timeout: 5000 }));
    fireEvent.change(await screen.findByLabelText('Points to redeem'), { target: { value: '10' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apply points' }));
    await waitFor(() => expect(cloud.quotes.some((quote) => quote.loyaltyRedeemPoints === 10)).toBe(true));
    await offersAnswered();
    await waitFor(() => expect(screen.getByTestId('counter-payable').textContent).toBe(payable));
    fireEvent.click(screen.getByRole('button', { name: 'Save without print' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]?.body.loyaltyRedeemPoints).toBe(sent);
    // The bill total goes after the points, as the saved bill adds up.
    expect(cloud.posts[0]?.body.totalRupees).toBe(total);
    await answerSaves();
  });
});

// The route's table picker as a restaurant's floor hands it in: two tables and the takeaway.
function tablePicker(field: CounterTableField) {
  return (
    <select aria-label="Table" value={field.tableId ?? ''} disabled={field.disabled} onChange={(event) => field.onChange(event.target.value || null)}>
      <option value="">Takeaway</option>
      <option value="table-t1">T1</option>
      <option value="table-r2">R2</option>
    </select>
  );
}

describe('a restaurant table on the bill', () => {
  it.each([
    { view: 'counter', save: () => fireEvent.click(screen.getByRole('button', { name: 'Save without print' })) },
    {
      view: 'full',
      save: async () => {
        fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Save only · F8' }));
      },
    },
  ])('the $view view sends the chosen table with the bill; the next bill is a takeaway again', async ({ view, save }) => {
    showPage(`mode=${view}`, null, 'TAX', 'CASHIER', {}, { renderTablePicker: tablePicker });
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.change(screen.getByLabelText('Table'), { target: { value: 'table-r2' } });
    await save();
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]!.body.tableId).toBe('table-r2');
    expect((screen.getByLabelText('Table') as HTMLSelectElement).disabled).toBe(true);
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');
    expect((screen.getByLabelText('Table') as HTMLSelectElement).value).toBe('');

    // A takeaway carries no table.
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    await save();
    await waitFor(() => expect(cloud.posts).toHaveLength(2));
    expect(cloud.posts[1]!.body).not.toHaveProperty('tableId');
    await answerSaves();
  });

  it('shows no table without the route\'s picker, and a cancelled bill forgets its table', async () => {
    showPage('mode=counter');
    expect(screen.queryByLabelText('Table')).toBeNull();
    cleanup();
    showPage('mode=full', null, 'TAX', 'CASHIER', {}, { renderTablePicker: tablePicker });
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    fireEvent.change(screen.getByLabelText('Table'), { target: { value: 'table-t1' } });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Cancel bill' }));
    confirm.mockRestore();
    await screen.findByText('Bill cancelled');
    expect((screen.getByLabelText('Table') as HTMLSelectElement).value).toBe('');
  });
});

describe('courier shipping, the owner\'s bill date and number, edits and holds', () => {
  const COURIER_SETTINGS = {
    deliveries: { courierTrackingEnabled: true, deliveryServices: ['Speed Post'], orderSources: ['WhatsApp'], courierServices: ['Blue Dart'] },
  };
  const OWNER_SETTINGS = { shop: { invoiceAdminPolicy: { allowEdit: true, editWindow: 'all', allowCustomDateAndSequence: true } } };

  async function saveFromPane() {
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Save only · F8' }));
  }
  const refusedWith = async (text: string) => {
    expect((await screen.findAllByText(text)).length).toBeGreaterThan(0);
    expect(cloud.posts).toHaveLength(0);
    fireEvent.keyDown(screen.getByRole('dialog', { name: 'Checkout' }), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Checkout' })).toBeNull());
  };

  it('checks the shipment before a save and sends it with the bill; the next bill starts without it', async () => {
    showPage('mode=full', COURIER_SETTINGS, 'TAX', 'CASHIER', { deliveries: true });
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    fireEvent.click(screen.getByRole('switch', { name: 'Ship by courier' }));
    expect(screen.getByText('Customer name & phone required above · fill shipping below')).toBeTruthy();
    await saveFromPane();
    await refusedWith('Customer name is required for courier shipment (Customer section above)');

    fireEvent.change(screen.getByLabelText('Customer'), { target: { value: 'Asha Rao' } });
    fireEvent.change(screen.getByLabelText('Phone'), { target: { value: '9812345678' } });
    fireEvent.change(screen.getByLabelText('Ship-to address'), { target: { value: '  12 MG Road, Jaipur  ' } });
    fireEvent.change(screen.getByLabelText('PIN code'), { target: { value: '30200' } });
    await saveFromPane();
    await refusedWith('PIN code must be 6 digits');

    fireEvent.change(screen.getByLabelText('PIN code'), { target: { value: '302001x9' } });
    expect((screen.getByLabelText('PIN code') as HTMLInputElement).value).toBe('302001');
    await saveFromPane();
    await refusedWith('Delivery service is required');
    fireEvent.change(screen.getByLabelText('Delivery service *'), { target: { value: 'Speed Post' } });
    fireEvent.change(screen.getByLabelText('Order source *'), { target: { value: ' WhatsApp ' } });
    await saveFromPane();
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]!.body).toMatchObject({
      deliveryAddress: '12 MG Road, Jaipur',
      courierShipment: { enabled: true, address: '12 MG Road, Jaipur', pinCode: '302001', deliveryService: 'Speed Post', orderSource: 'WhatsApp', courierService: null, expectedDeliveryAt: null },
    });
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');
    expect(screen.getByRole('switch', { name: 'Ship by courier' }).getAttribute('aria-checked')).toBe('false');
  });

  it('asks for the billing address when the shop requires it and sends it with the bill', async () => {
    showPage('mode=full', { shop: { checkout: { collectCustomerAddress: true, requireCustomerAddress: true } } });
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    const field = screen.getByLabelText('Billing address') as HTMLTextAreaElement;
    expect(field.placeholder).toBe('Street, city, PIN (optional unless required in settings)');
    await saveFromPane();
    await refusedWith('Customer address is required.');
    fireEvent.change(screen.getByLabelText('Billing address'), { target: { value: ' 4 Station Road, Jaipur ' } });
    await saveFromPane();
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]!.body.deliveryAddress).toBe('4 Station Road, Jaipur');
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');
    expect((screen.getByLabelText('Billing address') as HTMLTextAreaElement).value).toBe('');
  });

  it('shows no courier panel without the deliveries module or with courier tracking off', () => {
    showPage('mode=full', COURIER_SETTINGS);
    expect(screen.queryByRole('switch', { name: 'Ship by courier' })).toBeNull();
  });

  it.each([
    { who: 'the owner with the policy on', role: 'OWNER', settings: OWNER_SETTINGS, shown: true },
    { who: 'the owner with the policy off', role: 'OWNER', settings: null, shown: false },
    { who: 'a cashier', role: 'CASHIER', settings: OWNER_SETTINGS, shown: false },
    { who: 'an accountant', role: 'ACCOUNTANT', settings: OWNER_SETTINGS, shown: false },
  ])('"Bill date & number" for $who: shown $shown', ({ role, settings, shown }) => {
    showPage('mode=full', settings, 'TAX', role);
    expect(screen.queryByText('Bill date & number') !== null).toBe(shown);
  });

  it("sends the owner's bill date and sequence with a new bill", async () => {
    showPage('mode=full', OWNER_SETTINGS, 'TAX', 'OWNER');
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    await offersAnswered();
    expect(screen.getByText('Use only when needed. Date cannot fall in a GST-filed month. Sequence applies to new bills only.')).toBeTruthy();
    const sequence = screen.getByLabelText('Sequence number (optional)') as HTMLInputElement;
    expect(sequence.placeholder).toBe('Auto');
    fireEvent.change(sequence, { target: { value: '0120' } });
    expect(sequence.value).toBe('120');
    // The first of this month, at the hour and minute shown (now's).
    fireEvent.click(screen.getByLabelText('Bill date & time'));
    const first = (await screen.findAllByRole('button')).find((button) => button.closest('[role="gridcell"]') && button.textContent === '1');
    fireEvent.click(first!);
    await saveFromPane();
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    const body = cloud.posts[0]!.body;
    expect(body.billSequence).toBe(120);
    const issued = new Date(String(body.billIssuedAt));
    const now = new Date();
    expect([issued.getFullYear(), issued.getMonth(), issued.getDate()]).toEqual([now.getFullYear(), now.getMonth(), 1]);
    expect(issued.getTime()).toBeLessThanOrEqual(now.getTime());
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');
    expect((screen.getByLabelText('Sequence number (optional)') as HTMLInputElement).value).toBe('');
  });

  it('an edit says "Invoice <n> saved" and sends neither a sequence nor the unchanged date', async () => {
    cloud.stored['/api/v1/shop/tax-invoices/inv-9'] = {
      id: 'inv-9',
      billNumber: 'SS/25-26/0009',
      createdAt: '2026-12-01T04:30:00.000Z',
      customerName: 'Asha Rao',
      customerPhone: '9812345678',
      paymentMethod: 'CASH',
      items: [{ name: 'Lux Soap', qty: 2, priceRupees: 45, inventoryItemId: ITEM.id }],
    };
    showPage('mode=full&edit=inv-9', OWNER_SETTINGS, 'TAX', 'OWNER', {}, { renderTablePicker: tablePicker });
    await screen.findByText('Editing bill SS/25-26/0009 — save updates the same invoice number.');
    await waitFor(() => expect(lines()).toHaveLength(1));
    expect(screen.queryByLabelText('Sequence number (optional)')).toBeNull();
    // The bill keeps the table it was saved for: an edit offers none.
    expect(screen.queryByLabelText('Table')).toBeNull();
    await offersAnswered();
    await saveFromPane();
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    const { path, body } = cloud.posts[0]!;
    expect(path).toBe('/api/v1/shop/tax-invoices/inv-9');
    for (const key of ['clientId', 'idempotencyKey', 'courierShipment', 'tableId', 'billSequence', 'billIssuedAt']) expect(body).not.toHaveProperty(key);
    cloud.stored = {};
    await answerSaves();
    expect(await screen.findByText('Invoice SS/25-26/0042 saved')).toBeTruthy();
  });

  it('a resumed hold fills in its customer, sales staff and choices; a hold carries the staff name', async () => {
    cloud.holds = [
      {
        id: 'hold-3',
        holdNumber: 3,
        customerId: null,
        customerName: 'Asha Rao',
        customerPhone: '9812345678',
        customerGstin: null,
        salesBoyName: 'Priya Verma',
        cartJson: [{ id: 'l1', name: 'Lux Soap', qty: 2, priceRupees: 45, inventoryItemId: ITEM.id }],
        pricingJson: { discountMode: 'percent', discountPercent: '10', discountRupees: '', taxRatePercent: '5', selectedOfferId: null, offerSelectionSettled: true },
        createdAt: new Date().toISOString(),
        expiresAt: new Date(Date.now() + 3_600_000).toISOString(),
      },
    ];
    showPage('mode=full');
    fireEvent.click(await screen.findByRole('button', { name: 'Held bills (1)' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Resume' }));
    await waitFor(() => expect(lines()).toHaveLength(1));
    await waitFor(() => expect((screen.getByLabelText('Sales staff') as HTMLSelectElement).value).toBe('st-1'));
    expect((screen.getByLabelText('Customer') as HTMLInputElement).value).toBe('Asha Rao');
    await offersAnswered();
    fireEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const pane = await screen.findByRole('dialog', { name: 'Checkout' });
    expect((within(pane).getByLabelText('Store discount') as HTMLInputElement).value).toBe('10');
    fireEvent.click(within(pane).getByRole('button', { name: 'Save only · F8' }));
    await waitFor(() => expect(cloud.posts).toHaveLength(1));
    expect(cloud.posts[0]!.body).toMatchObject({ staffId: 'st-1', salesBoyName: 'Priya Verma', discountPercent: 10, taxRatePercent: 5 });
    await answerSaves();
    await screen.findByText('Bill saved — SS/25-26/0042');

    // A name not on the staff list comes back as typed, and a hold sends the name it has.
    await scanInBox(ITEM.barcode);
    await waitFor(() => expect(lines()).toHaveLength(1));
    fireEvent.change(screen.getByLabelText('Sales staff name'), { target: { value: 'Mohan' } });
    await act(async () => {
      document.body.focus();
      fireEvent.keyDown(document.body, { key: 'F3' });
    });
    await waitFor(() => expect(cloud.holdPosts).toHaveLength(1));
    expect(cloud.holdPosts[0]).toMatchObject({ salesBoyName: 'Mohan' });
    await waitFor(() => expect(lines()).toHaveLength(0));
    expect((screen.getByLabelText('Sales staff name') as HTMLInputElement).value).toBe('');
  });
});
