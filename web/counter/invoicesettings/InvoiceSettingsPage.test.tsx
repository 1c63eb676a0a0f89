import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setActiveBranchId } from '@/foundation/api/activeBranch';
import { useAuthStore } from '@/foundation/session';
import { ToastProvider } from '@/foundation/ui';

const ORG = 'org-sharma';

// Each case renders the whole page with its live sample bill; on a busy two-core machine a case
// that saves can pass the default 5 s without anything being wrong.
vi.setConfig({ testTimeout: 20_000 });

// The cloud behind the page: each call is recorded, answers come from the tables below.
const cloud = vi.hoisted(() => ({
  calls: [] as { method: string; path: string; body: Record<string, unknown> | null }[],
  staffUpi: [] as Record<string, unknown>[],
  whatsapp: { provisioned: true, enabled: true, autoSendInvoices: false, templateName: 'shop_invoice', sentThisMonth: 12, monthlyQuota: 1000 } as Record<string, unknown>,
  refuse: null as string | null,
  branches: [] as Record<string, unknown>[],
  retail: false,
}));

vi.mock('next/navigation', () => ({
  useSearchParams: () => new URLSearchParams(''),
  usePathname: () => '/shop/b/main/invoices/settings',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn() }),
}));

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
    const method = init?.method ?? 'GET';
    const body = typeof init?.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null;
    cloud.calls.push({ method, path, body });
    if (cloud.refuse && path.startsWith(cloud.refuse)) throw new Error('refused');
    if (path.endsWith('/counter') && method === 'GET') return { next: 12, previewNumber: 'MB/25-26/0012' };
    if (path === '/api/v1/shop/checkout-settings') return body;
    if (path.endsWith('/settings')) return { settings: { shop: { fromCloud: true } } };
    if (path.startsWith('/api/v1/shop/staff-upi') && method === 'GET') return cloud.staffUpi;
    if (path.startsWith('/api/v1/shop/whatsapp/config')) return method === 'PATCH' ? { ...cloud.whatsapp, ...body } : cloud.whatsapp;
    if (path === '/api/v1/shop/payment-terminal/test') return { message: 'Bridge answered in 40 ms' };
    return {};
  }),
}));

// The branch configuration as the frame has read it.
vi.mock('@/foundation/branch', async (original) => ({
  ...(await original<typeof import('@/foundation/branch')>()),
  useShopBranchConfig: () => ({ data: { branches: cloud.branches, lockedBranchId: null, canViewAllBranches: true } }),
}));

vi.mock('../cashier/devMode', async (original) => ({
  ...(await original<typeof import('../cashier/devMode')>()),
  useCanAccessRetailInvoices: () => ({ canAccess: cloud.retail, ready: true }),
}));

const MAIN_BRANCH = { id: 'br-main', code: 'MB', name: 'Main Bazaar', isDefault: true, defaultUpiVpa: 'sharma@okaxis' };

vi.mock('@/printing', async (original) => ({
  ...(await original<typeof import('@/printing')>()),
  DirectPrintersCard: () => <div data-testid="direct-printers">Direct printers</div>,
}));

const { InvoiceSettingsPage } = await import('./InvoiceSettingsPage');

const SETTINGS = {
  shop: {
    checkout: { holdBillMaxMinutes: 30 },
    taxInvoice: {
      displayName: 'Sharma Stores',
      paymentTerminal: { provider: 'pine_labs', enabled: true, bridgeUrl: 'http://127.0.0.1:9000', hasMerchantKey: true },
    },
  },
};

// The settings the page opens with; a case may give its own.
let settings: Record<string, unknown> = SETTINGS;
const receiptSettings = () => ({ shop: { ...SETTINGS.shop, taxInvoice: { ...SETTINGS.shop.taxInvoice, paperSize: '80mm' }, retailInvoice: { paperSize: '80mm' } } });

function showPage(role = 'OWNER', linkedStaffId: string | null = null, businessType = 'SHOPKEEPER', kind: 'TAX' | 'RETAIL' = 'TAX') {
  useAuthStore.setState({
    activeOrganizationId: ORG,
    activeOrganizationName: 'Sharma Stores',
    activeBusinessType: businessType,
    activeOrgSettings: settings,
    role,
    linkedStaffId,
  });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <InvoiceSettingsPage kind={kind} />
      </ToastProvider>
    </QueryClientProvider>,
  );
}

const openTab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
const writes = () => cloud.calls.filter((c) => c.method !== 'GET');
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Save settings' }));

beforeEach(() => {
  cloud.calls = [];
  cloud.staffUpi = [];
  cloud.refuse = null;
  cloud.branches = [MAIN_BRANCH];
  cloud.retail = false;
  settings = SETTINGS;
  localStorage.clear();
  setActiveBranchId('br-main');
});

describe('the checkout switches', () => {
  it('are saved with the checkout rules first, then the settings', async () => {
    showPage();
    openTab('Invoice & checkout');
    fireEvent.click(screen.getByRole('switch', { name: 'Allow negative stock on bills' }));
    fireEvent.change(screen.getByLabelText('Hold bill duration (minutes)'), { target: { value: '0' } });
    // Address mandatory only shows once the address is collected.
    expect(screen.queryByRole('switch', { name: 'Address mandatory' })).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Collect billing address' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Address mandatory' }));
    save();
    await screen.findByText('Invoice & checkout settings saved');
    const [checkout, settings] = writes();
    expect(checkout).toMatchObject({ method: 'PATCH', path: '/api/v1/shop/checkout-settings' });
    expect(checkout?.body).toMatchObject({ holdBillMaxMinutes: 1, allowNegativeStock: true, collectCustomerAddress: true, requireCustomerAddress: true });
    expect(settings).toMatchObject({ method: 'PATCH', path: '/api/v1/shop/tax-invoices/settings' });
    expect(useAuthStore.getState().activeOrgSettings).toMatchObject({ shop: { checkout: { allowNegativeStock: true }, fromCloud: true } });
  });

  it.each([
    ['Both off', false],
    ['Keep counter as is', true],
  ])('turning the full-invoice preview off asks about the counter: %s', async (answer, counterAfter) => {
    showPage();
    openTab('Invoice & checkout');
    fireEvent.click(screen.getByRole('switch', { name: 'Full invoice' }));
    const dialog = await screen.findByRole('dialog', { name: 'Turn off counter preview too?' });
    fireEvent.click(within(dialog).getByRole('button', { name: answer }));
    expect(screen.getByRole('switch', { name: 'Counter mode' }).getAttribute('aria-checked')).toBe(String(counterAfter));
    expect(screen.getByRole('switch', { name: 'Full invoice' }).getAttribute('aria-checked')).toBe('false');
  });

  it('a refused checkout save stops before the settings', async () => {
    cloud.refuse = '/api/v1/shop/checkout-settings';
    showPage();
    openTab('Invoice & checkout');
    fireEvent.click(screen.getByRole('switch', { name: 'Phone number mandatory' }));
    save();
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Could not save checkout settings');
    expect(writes().map((c) => c.path)).toEqual(['/api/v1/shop/checkout-settings']);
  });
});

describe('shop details and numbering', () => {
  it('refuses a GSTIN of 14 characters before sending anything', async () => {
    showPage();
    fireEvent.change(screen.getByLabelText('Your GSTIN'), { target: { value: '08AAACS1234A1Z' } });
    save();
    expect((await screen.findByRole('alert')).textContent).toBe('GSTIN must be exactly 15 characters (you entered 14)');
    expect(writes()).toEqual([]);
  });

  it('previews a custom format live and stores it with the scheme', async () => {
    showPage();
    openTab('Bill numbering');
    fireEvent.click(screen.getByRole('radio', { name: 'Custom format' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Custom format' }), { target: { value: 'INV-{SEQ6}' } });
    await waitFor(() => expect(screen.getByTestId('numbering-preview').textContent).toContain('INV-000012'));
    expect(screen.getByText(/Org-wide|Series for branch Main Bazaar \(MB · default\)/)).toBeTruthy();
    save();
    await screen.findByText('Tax invoice settings saved');
    expect(writes().at(-1)?.body).toMatchObject({ billNumberScheme: 'custom', continuousReset: 'never', billNumberCustomFormat: 'INV-{SEQ6}' });
  });

  it('refuses a custom format without its sequence', async () => {
    showPage();
    openTab('Bill numbering');
    fireEvent.click(screen.getByRole('radio', { name: 'Custom format' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Custom format' }), { target: { value: '{STORE}-{DATE}' } });
    save();
    expect((await screen.findByRole('alert')).textContent).toBe('Custom format must include {SEQ} or {SEQ6}');
  });
});

describe('receipt and printing', () => {
  it('choosing a paper resets the margin, copies are clamped and switches go in the block', async () => {
    showPage();
    openTab('Printing');
    fireEvent.change(screen.getByLabelText('Paper size'), { target: { value: 'A4_HALF' } });
    expect((screen.getByLabelText('Print margin (mm)') as HTMLInputElement).value).toBe('10');
    fireEvent.change(screen.getByLabelText('Default copies'), { target: { value: '8' } });
    expect(screen.getByTestId('direct-printers')).toBeTruthy();
    openTab('Receipt layout');
    fireEvent.click(screen.getByRole('switch', { name: 'Bill barcode' }));
    fireEvent.change(screen.getByLabelText('Footer message'), { target: { value: '  Visit again  ' } });
    save();
    await screen.findByText('Tax invoice settings saved');
    expect(writes().at(-1)?.body?.invoice).toMatchObject({ paperSize: 'A4_HALF', printMarginMm: 10, defaultCopies: 5, showBarcode: false, footerText: 'Visit again' });
  });
});

describe('a wholesale shop', () => {
  it('has no card machine tab and sends its edited line columns after the settings', async () => {
    showPage('OWNER', null, 'WHOLESALE');
    expect(screen.queryByRole('tab', { name: 'Card machine' })).toBeNull();
    openTab('Receipt layout');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Show HSN/SAC' }));
    fireEvent.change(screen.getByLabelText('Label of Qty.'), { target: { value: 'Quantity' } });
    fireEvent.click(screen.getByRole('button', { name: 'Move Quantity up' }));
    fireEvent.click(screen.getByRole('button', { name: 'Add Custom column' }));
    save();
    await screen.findByText('Tax invoice settings saved');
    const [settings, wholesale] = writes();
    expect(settings?.path).toBe('/api/v1/shop/tax-invoices/settings');
    expect(wholesale?.path).toBe('/api/v1/wholesale/settings/invoice');
    const columns = wholesale?.body?.columns as { label: string; source: string; enabled: boolean }[];
    const labels = columns.map((c) => c.label);
    expect(labels.indexOf('Quantity')).toBe(labels.indexOf('HSN/SAC') - 1);
    expect(columns.find((c) => c.source === 'hsn')?.enabled).toBe(false);
    expect(columns.at(-1)).toMatchObject({ label: 'Custom', source: 'manual', enabled: true });
  });
});

describe('card machine, UPI and WhatsApp', () => {
  it('shows a stored merchant key as the mask and sends the mask back', async () => {
    showPage();
    openTab('Card machine');
    expect((screen.getByLabelText('Merchant key') as HTMLInputElement).value).toBe('********');
    fireEvent.click(screen.getByRole('button', { name: 'Test connection' }));
    await screen.findByText('Bridge answered in 40 ms');
    save();
    await screen.findByText('Tax invoice settings saved');
    const terminal = (writes().at(-1)?.body?.invoice as Record<string, unknown>).paymentTerminal;
    expect(terminal).toMatchObject({ provider: 'pine_labs', merchantKey: '********', bridgeUrl: 'http://127.0.0.1:9000' });
  });

  it('lists this login’s UPI accounts for the branch and adds one for all branches', async () => {
    cloud.staffUpi = [
      { id: 'u1', staffId: 'st-1', branchId: null, upiVpa: 'owner@okaxis', label: 'Shop', isDefault: true },
      { id: 'u2', staffId: 'st-1', branchId: 'br-other', upiVpa: 'other@okaxis', label: null, isDefault: false },
    ];
    showPage('OWNER', 'st-1');
    openTab('UPI ID');
    await screen.findByText('Shop — owner@okaxis');
    expect(screen.queryByText('other@okaxis')).toBeNull();
    expect(await screen.findByText('sharma@okaxis')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('UPI ID', { selector: 'input' }), { target: { value: 'not an id' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add UPI account' }));
    await waitFor(() => expect(writes()).toEqual([]));
    fireEvent.change(screen.getByLabelText('UPI ID', { selector: 'input' }), { target: { value: 'rajesh@okhdfc' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add UPI account' }));
    await screen.findByText('UPI account saved');
    expect(writes()[0]).toMatchObject({ method: 'POST', path: '/api/v1/shop/staff-upi', body: { staffId: 'st-1', branchId: null, upiVpa: 'rajesh@okhdfc', label: null, isDefault: false } });
    fireEvent.click(screen.getByRole('button', { name: 'Remove owner@okaxis' }));
    await screen.findByText('UPI account removed');
    expect(writes()[1]).toMatchObject({ method: 'DELETE', body: { id: 'u1', staffId: 'st-1' } });
  });

  it('saves the branch UPI ID through the branch', async () => {
    showPage();
    openTab('UPI ID');
    fireEvent.click(await screen.findByRole('button', { name: 'Edit' }));
    fireEvent.change(screen.getByLabelText('UPI ID for Main Bazaar'), { target: { value: 'mainbazaar@oksbi' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText('Branch UPI saved');
    expect(writes()[0]).toMatchObject({ method: 'PATCH', path: '/api/v1/shop/branches/br-main', body: { defaultUpiVpa: 'mainbazaar@oksbi' } });
  });

  it('shows the WhatsApp sender and saves auto-send', async () => {
    showPage();
    openTab('WhatsApp');
    await screen.findByText('Cloud API is active for this organization.');
    expect(screen.getByText('Quota this month: 12 / 1000 sends')).toBeTruthy();
    fireEvent.click(screen.getByRole('switch', { name: 'Auto-send after each bill' }));
    await screen.findByText('WhatsApp settings saved');
    expect(writes()[0]).toMatchObject({ method: 'PATCH', path: '/api/v1/shop/whatsapp/config', body: { autoSendInvoices: true } });
  });
});

describe('the billing setup', () => {
  it('offers three tabs, saves printers on the device and the bridge through its own call', async () => {
    showPage('CASHIER');
    useAuthStore.setState({ linkedStaffAccess: { ...useAuthStore.getState().linkedStaffAccess, canBill: true } });
    await screen.findByText('Billing setup');
    expect(screen.getAllByRole('tab').map((t) => t.getAttribute('aria-label'))).toEqual(['Printing', 'Card machine', 'UPI ID']);
    fireEvent.click(screen.getByRole('button', { name: 'Save printers' }));
    await screen.findByText('Printer settings saved on this device');
    openTab('Card machine');
    fireEvent.change(screen.getByLabelText('Bridge API key (optional)'), { target: { value: 'bridge-k' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save USB card machine' }));
    await screen.findByText('USB / bridge card machine saved');
    expect(writes()).toEqual([
      { method: 'PATCH', path: '/api/v1/shop/payment-terminal/bridge', body: { kind: 'bridge', provider: 'pine_labs', enabled: true, bridgeUrl: 'http://127.0.0.1:9000', terminalId: null, bridgeApiKey: 'bridge-k' } },
    ]);
  });
});

describe('the head of the active branch', () => {
  const asHead = (kind: 'TAX' | 'RETAIL') => {
    cloud.branches = [{ ...MAIN_BRANCH, headStaffId: 'st-1' }];
    cloud.retail = true;
    showPage('CASHIER', 'st-1', 'SHOPKEEPER', kind);
    useAuthStore.setState({ linkedStaffAccess: { ...useAuthStore.getState().linkedStaffAccess, canBill: true } });
  };

  it('moves the retail series, and only the retail series', async () => {
    asHead('RETAIL');
    await screen.findByText('Billing setup');
    expect(screen.getAllByRole('tab').map((t) => t.getAttribute('aria-label'))).toEqual(['Printing', 'Bill numbering', 'Card machine', 'UPI ID']);
    openTab('Bill numbering');
    // The scheme stays the owner's; the head reads it.
    expect(screen.getByRole('radio', { name: 'Continuous series' }).closest('fieldset')?.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Set next number (retail series)'), { target: { value: '700' } });
    fireEvent.click(screen.getByRole('button', { name: 'Set' }));
    await screen.findByText('Next retail number set to 700');
    expect(writes()).toEqual([{ method: 'POST', path: '/api/v1/shop/retail-invoices/counter', body: { nextNumber: 700 } }]);
    expect(cloud.calls.some((c) => c.method === 'GET' && c.path === '/api/v1/shop/retail-invoices/counter')).toBe(true);
  });

  it('reads the tax series but leaves it to the owner', async () => {
    asHead('TAX');
    openTab('Bill numbering');
    expect(screen.getByText('Tax bill numbering can only be changed by the owner.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Set' })).toBeNull();
  });

  it.each([
    ['another branch', { ...MAIN_BRANCH, headStaffId: 'st-2' }],
    ['no head', MAIN_BRANCH],
  ])('a cashier of a branch with %s gets the three tabs only', async (_name, branch) => {
    cloud.branches = [branch];
    cloud.retail = true;
    showPage('CASHIER', 'st-1', 'SHOPKEEPER', 'RETAIL');
    useAuthStore.setState({ linkedStaffAccess: { ...useAuthStore.getState().linkedStaffAccess, canBill: true } });
    await screen.findByText('Billing setup');
    expect(screen.getAllByRole('tab').map((t) => t.getAttribute('aria-label'))).toEqual(['Printing', 'Card machine', 'UPI ID']);
    expect(cloud.calls.some((c) => c.path.endsWith('/counter'))).toBe(false);
  });
});

describe('the sample bill’s payment QR', () => {
  const preview = () => screen.getByTestId('invoice-settings-preview');

  it('shows the branch’s UPI ID under the edited label, large when the switch is on', async () => {
    settings = receiptSettings();
    showPage();
    openTab('UPI ID');
    await waitFor(() => expect(preview().textContent).toContain('Pay via this'));
    await waitFor(() => expect(preview().querySelector('.invoice-upi svg')).not.toBeNull());
    expect(preview().querySelector('.invoice-upi.large')).toBeNull();
    fireEvent.change(screen.getByLabelText('Payment QR label'), { target: { value: 'Scan to pay' } });
    fireEvent.click(screen.getByRole('switch', { name: 'Large UPI QR on receipt (thermal)' }));
    // The large QR sits at the foot of the bill with the address under it.
    await waitFor(() => expect(preview().querySelector('.invoice-upi.large')?.textContent).toContain('Scan to pay'));
    expect(preview().querySelector('.invoice-upi.large')?.textContent).toContain('sharma@okaxis');
  });

  it.each<[string, Record<string, unknown>, 'TAX' | 'RETAIL', string | null]>([
    ['a tax bill of a branch without an address shows the sample one', { ...MAIN_BRANCH, defaultUpiVpa: null }, 'TAX', 'yourshop@upi'],
    ['a branch that turned QR codes off shows none', { ...MAIN_BRANCH, defaultShowUpiQrOnInvoice: false }, 'TAX', null],
    ['a retail bill without an address shows none', { ...MAIN_BRANCH, defaultUpiVpa: null }, 'RETAIL', null],
  ])('%s', async (_name, branch, kind, vpa) => {
    cloud.branches = [branch];
    cloud.retail = true;
    settings = receiptSettings();
    showPage('OWNER', null, 'SHOPKEEPER', kind);
    openTab('UPI ID');
    fireEvent.click(screen.getByRole('switch', { name: 'Large UPI QR on receipt (thermal)' }));
    await screen.findByText('Template preview');
    if (vpa) await waitFor(() => expect(preview().querySelector('.invoice-upi.large')?.textContent).toContain(vpa));
    else expect(preview().querySelector('.invoice-upi')).toBeNull();
  });
});
