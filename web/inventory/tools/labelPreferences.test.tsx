import '@/foundation/ui/domShims.testkit';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { buildBarcodeLabelData } from '../labels/labelContent';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<typeof import('@/foundation/api')>()), apiFetch }));
const { InventoryToolsDialog } = await import('./InventoryToolsDialog');

const BRANDING = { shopName: 'Sharma Stores', brandName: 'Sharma Stores', logoUrl: null };
// Cost ₹1,300 above the ₹1,250 price: in rate mode the sticker also carries the MRP line.
const TEE = { name: 'Cotton Tee', barcode: '8901234567890', sellPaise: 125000n, costPaise: 130000n, costCodeLetter: 'KX' };

/** The cloud keeps the organisation's settings and answers them whole, as it does. */
let cloudShop: Record<string, unknown>;
let refuse: string | null;

function renderBarcodesTab() {
  render(<InventoryToolsDialog items={[]} sectors={['GENERAL']} categories={[]} labels={{ category: () => null, subCategory: () => null }} wholesale={false} canMerge onChanged={async () => undefined} onClose={() => undefined} />);
  fireEvent.mouseDown(screen.getByRole('tab', { name: 'Barcodes' }));
}

const label = () => buildBarcodeLabelData(TEE, BRANDING, { size: 'small', orgSettings: useAuthStore.getState().activeOrgSettings });
const patches = () => apiFetch.mock.calls.filter(([p, i]) => p === '/api/v1/organizations' && i?.method === 'PATCH').map(([, i]) => JSON.parse(i.body));
const status = () => screen.findByRole('status');

beforeEach(() => {
  cloudShop = { receiptFooter: 'Thank you' };
  refuse = null;
  apiFetch.mockReset();
  apiFetch.mockImplementation(async (path: string, init?: { method?: string; body?: string }) => {
    if (path !== '/api/v1/organizations' || init?.method !== 'PATCH') return {};
    if (refuse) throw new ApiClientError(500, 'INTERNAL', '');
    cloudShop = { ...cloudShop, ...JSON.parse(init.body ?? '{}').settings.shop };
    return { name: 'Sharma Stores', settings: { shop: cloudShop } };
  });
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER', activeOrgSettings: { shop: { receiptFooter: 'Thank you' } } });
});

afterEach(cleanup);

describe('the Barcodes tab: what the shop prints on its labels', () => {
  it('saves MRP as the price word: the session takes the cloud\'s settings and stickers read MRP without the extra MRP line', async () => {
    expect(label()).toMatchObject({ priceLabel: 'Rate Rs.1,250/-', mrpLabel: '₹1,300' });
    renderBarcodesTab();
    expect(screen.getByText('Unit column on bills and the price line on stickers — Rate or MRP.')).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'MRP' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save label preference' }));
    expect((await status()).textContent).toBe('Saved — receipts and barcode labels will show MRP.');
    expect(patches()).toEqual([{ settings: { shop: { productPriceLabelMode: 'mrp' } } }]);
    expect(useAuthStore.getState().activeOrgSettings).toEqual({ shop: { receiptFooter: 'Thank you', productPriceLabelMode: 'mrp' } });
    expect(label()).toMatchObject({ priceLabel: 'MRP Rs.1,250/-', mrpLabel: null });

    fireEvent.click(screen.getByRole('radio', { name: 'Rate' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save label preference' }));
    await waitFor(async () => expect((await status()).textContent).toBe('Saved — receipts and barcode labels will show Rate.'));
    expect(label().priceLabel).toBe('Rate Rs.1,250/-');
  });

  it('embeds the cost code in printed barcodes at once when switched on, and takes it out when off', async () => {
    expect(label()).toMatchObject({ barcode: '8901234567890', costCodeLetter: null });
    renderBarcodesTab();
    const embed = screen.getByRole('switch', { name: 'Embed cost code on printed barcodes' });
    fireEvent.click(embed);
    expect((await status()).textContent).toBe('Cost codes will be embedded when you print barcode labels.');
    expect(patches()).toEqual([{ settings: { shop: { showCostCodeOnLabel: true } } }]);
    expect(label()).toMatchObject({ barcode: 'KX8901234567890', costCodeLetter: 'KX' });
    await waitFor(() => expect((embed as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(embed);
    await waitFor(async () => expect((await status()).textContent).toBe('Barcode labels will print without cost code prefixes.'));
    expect(embed.getAttribute('aria-checked')).toBe('false');
    expect(label()).toMatchObject({ barcode: '8901234567890', costCodeLetter: null });
  });

  it('puts the saved choice back on screen when the cloud refuses either', async () => {
    refuse = 'yes';
    renderBarcodesTab();
    fireEvent.click(screen.getByRole('radio', { name: 'MRP' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save label preference' }));
    expect((await status()).textContent).toBe('Could not save price label setting');
    expect((screen.getByRole('radio', { name: 'Rate' }) as HTMLInputElement).checked).toBe(true);
    const embed = screen.getByRole('switch', { name: 'Embed cost code on printed barcodes' });
    await waitFor(() => expect((embed as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(embed);
    await waitFor(async () => expect((await status()).textContent).toBe('Could not save label setting'));
    expect(embed.getAttribute('aria-checked')).toBe('false');
    expect(useAuthStore.getState().activeOrgSettings).toEqual({ shop: { receiptFooter: 'Thank you' } });
    expect(label()).toMatchObject({ priceLabel: 'Rate Rs.1,250/-', barcode: '8901234567890' });
  });

  it('lets only a holder of "org.manage" change them', () => {
    useAuthStore.setState({ role: 'PARTNER', activeOrgSettings: { shop: { productPriceLabelMode: 'mrp', showCostCodeOnLabel: true } } });
    renderBarcodesTab();
    expect((screen.getByRole('radio', { name: 'MRP' }) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByRole('radio', { name: 'Rate' }) as HTMLInputElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Save label preference' }) as HTMLButtonElement).disabled).toBe(true);
    const embed = screen.getByRole('switch', { name: 'Embed cost code on printed barcodes' }) as HTMLButtonElement;
    expect([embed.disabled, embed.getAttribute('aria-checked')]).toEqual([true, 'true']);
  });
});
