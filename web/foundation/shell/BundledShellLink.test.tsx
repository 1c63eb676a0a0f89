import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BundledShellLink } from './BundledShellLink';

const INVOICE_ID = '123e4567-e89b-12d3-a456-426614174000';

function installBridge(invoke: (cmd: string, args: unknown) => Promise<unknown>) {
  Object.defineProperty(window, '__KALVENDRIX__', { value: { invoke }, configurable: true });
}

afterEach(() => {
  cleanup();
  delete (window as unknown as Record<string, unknown>).__KALVENDRIX__;
});

// The first render loads the page framework's link, slow on a busy machine.
describe('BundledShellLink', { timeout: 20_000 }, () => {
  it('has the shell open the built-in page and keeps the page router out of it', async () => {
    const invoke = vi.fn(async () => null);
    installBridge(invoke);
    render(<BundledShellLink href={`/shop/b/main/invoices/${INVOICE_ID}`}>Bill</BundledShellLink>);

    const link = screen.getByRole('link', { name: 'Bill' });
    expect(link.getAttribute('href')).toBe(`/shop/b/main/invoices/${INVOICE_ID}`);
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    fireEvent(link, click);

    expect(click.defaultPrevented).toBe(true);
    await vi.waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('navigate_bundled_path', {
        path: 'shop/b/_/invoices/_/index.html?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA',
      }),
    );
  });

  it('leaves a click that its own handler cancelled alone', () => {
    const invoke = vi.fn(async () => null);
    installBridge(invoke);
    render(
      <BundledShellLink href="/dashboard" onClick={(e) => e.preventDefault()}>
        Home
      </BundledShellLink>,
    );
    fireEvent.click(screen.getByRole('link', { name: 'Home' }));
    expect(invoke).not.toHaveBeenCalled();
  });
});
