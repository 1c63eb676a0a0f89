import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '@/foundation/ui';
import { useAuthStore } from '@/foundation/session';

const apiFetch = vi.fn();
vi.mock('@/foundation/api', async (importOriginal) => ({ ...(await importOriginal<object>()), apiFetch: (...args: unknown[]) => apiFetch(...args) }));

import { DirectPrintersCard, LOCAL_DIRECT_PRINTER_CONFIG_KEY, PRINTER_IP_MESSAGE } from '@/printing';

function mount(role: string, printers: unknown = { receipt: { connection: 'network', host: 'printer.local' }, label: {} }) {
  useAuthStore.setState({ role, activeOrgSettings: { shop: { printers } } });
  return render(
    <ToastProvider>
      <DirectPrintersCard invoiceKind="TAX" />
    </ToastProvider>,
  );
}

beforeEach(() => {
  localStorage.clear();
  apiFetch.mockReset();
});

describe('DirectPrintersCard', () => {
  it('shows a stored host name with the sentence and saves only an IP address', async () => {
    apiFetch.mockResolvedValue({ settings: { shop: { printers: { receipt: { host: '192.168.1.100' } } } } });
    mount('OWNER');
    expect(screen.getByText('Not connected')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe(PRINTER_IP_MESSAGE);
    fireEvent.click(screen.getByTestId('direct-printers-save'));
    expect(apiFetch).not.toHaveBeenCalled();
    fireEvent.change(screen.getByTestId('receipt-host'), { target: { value: ' 192.168.1.100 ' } });
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByTestId('direct-printers-save'));
    await waitFor(() => expect(apiFetch).toHaveBeenCalledTimes(1));
    const [path, init] = apiFetch.mock.calls[0] as [string, { method: string; body: string }];
    expect(path).toBe('/api/v1/shop/tax-invoices/settings');
    expect(init.method).toBe('PATCH');
    expect(JSON.parse(init.body).printers.receipt).toMatchObject({ connection: 'network', host: '192.168.1.100', port: 9100 });
    await waitFor(() => expect(JSON.parse(localStorage.getItem(LOCAL_DIRECT_PRINTER_CONFIG_KEY) ?? '{}').receipt?.host).toBe('192.168.1.100'));
  });

  it('keeps a cashier\'s printers on the device', async () => {
    mount('CASHIER', { receipt: {}, label: {} });
    expect(screen.getByText(/Saved on this device only\.$/)).toBeTruthy();
    fireEvent.click(screen.getByTestId('direct-printers-save'));
    await screen.findByText('Printer settings saved on this device');
    expect(apiFetch).not.toHaveBeenCalled();
    expect(localStorage.getItem(LOCAL_DIRECT_PRINTER_CONFIG_KEY)).not.toBeNull();
  });
});
