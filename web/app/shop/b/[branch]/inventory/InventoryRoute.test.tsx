import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultStaffAccess, useAuthStore } from '@/foundation/session';
import { writeCashierPreviewEnabled } from '@/counter/cashier/cashierStorage';

vi.mock('@/inventory', () => ({
  InventoryStockPage: ({ cashierMode }: { cashierMode?: boolean }) => <p data-testid="stock-page">{cashierMode ? 'view only' : 'full'}</p>,
}));
const { InventoryRoute } = await import('./InventoryRoute');

afterEach(() => {
  cleanup();
  writeCashierPreviewEnabled(false);
});

describe('the inventory route in cashier mode', () => {
  it.each([
    ['the owner', 'OWNER', false, {}, 'full'],
    ['the owner previewing cashier mode', 'OWNER', true, {}, 'view only'],
    ['a cashier allowed to look at stock', 'CASHIER', false, { canViewInventoryReadOnly: true }, 'view only'],
    ['a cashier trusted with stock', 'CASHIER', false, { canManageInventory: true }, 'full'],
  ])('shows %s the page %s', (_who, role, preview, access, shown) => {
    useAuthStore.setState({ role: role as 'OWNER' | 'CASHIER', activeBusinessType: 'SHOPKEEPER', linkedStaffAccess: { ...defaultStaffAccess(), ...access } });
    writeCashierPreviewEnabled(preview);
    render(<InventoryRoute />);
    expect(screen.getByTestId('stock-page').textContent).toBe(shown);
  });
});
