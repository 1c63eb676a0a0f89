import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { BRANCH_CHANGED_EVENT, useShopPath, useShopRouter } from './useShopPath';

const navigation = vi.hoisted(() => ({ pathname: '/shop/b/_/counter', push: vi.fn() }));
vi.mock('next/navigation', () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ push: navigation.push }),
}));

function BranchKey() {
  const { branchKey, shopPath } = useShopPath();
  return <output data-href={shopPath('scan')}>{branchKey}</output>;
}

function OpenScan() {
  const { push } = useShopRouter();
  return <button onClick={() => push('scan')}>Scan</button>;
}

afterEach(() => {
  cleanup();
  setActiveBranchId(null);
  navigation.push.mockReset();
  delete (window as unknown as Record<string, unknown>).__KALVENDRIX__;
});

describe('useShopPath', () => {
  it('follows the branch switch on the built-in page', () => {
    setActiveBranchId('0b5c1a52-8d3e-4c6f-9a27-5e1f0d2c7b44');
    setActiveBranchCode('andheri');
    render(<BranchKey />);
    const output = screen.getByRole('status');
    expect(output.textContent).toBe('andheri');
    expect(output.getAttribute('data-href')).toBe('/shop/b/_/scan');

    act(() => {
      setActiveBranchId('all');
      window.dispatchEvent(new CustomEvent(BRANCH_CHANGED_EVENT, { detail: { branchId: 'all' } }));
    });
    expect(output.textContent).toBe('_');
  });
});

describe('useShopRouter', () => {
  it('opens shop pages through the page router in a browser', () => {
    render(<OpenScan />);
    fireEvent.click(screen.getByRole('button', { name: 'Scan' }));
    expect(navigation.push).toHaveBeenCalledWith('/shop/b/_/scan');
  });

  it('opens them through the shell inside it', async () => {
    const invoke = vi.fn(async () => null);
    Object.defineProperty(window, '__KALVENDRIX__', { value: { invoke }, configurable: true });
    render(<OpenScan />);
    fireEvent.click(screen.getByRole('button', { name: 'Scan' }));
    expect(navigation.push).not.toHaveBeenCalled();
    await vi.waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('navigate_bundled_path', { path: 'shop/b/_/scan/index.html' }),
    );
  });
});
