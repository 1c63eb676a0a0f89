import { act, cleanup, render, screen } from '@testing-library/react';
import { hydrateRoot } from 'react-dom/client';
import { renderToString } from 'react-dom/server';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useNativeRouteParam } from './useNativeRouteParam';

const routeParams = vi.hoisted(() => ({ current: {} as Record<string, string | string[]> }));
vi.mock('next/navigation', () => ({ useParams: () => routeParams.current }));

const INVOICE_ID = '123e4567-e89b-12d3-a456-426614174000';

function Invoice({ name = 'id', position = 0 }: { name?: string; position?: number }) {
  return <output>{useNativeRouteParam(name, position)}</output>;
}

afterEach(() => {
  cleanup();
  window.history.replaceState(null, '', '/');
});

describe('useNativeRouteParam', () => {
  it('reads the identifier back from the query of the built-in page', () => {
    routeParams.current = { branch: '_', id: '_' };
    window.history.replaceState(null, '', '/shop/b/_/invoices/_/?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA');
    render(<Invoice />);
    expect(screen.getByRole('status').textContent).toBe(INVOICE_ID);
  });

  it('takes the first element of a list parameter', () => {
    routeParams.current = { id: [INVOICE_ID, 'more'] };
    render(<Invoice />);
    expect(screen.getByRole('status').textContent).toBe(INVOICE_ID);
  });

  it('reads the second identifier of a two-identifier route', () => {
    routeParams.current = { id: '_', vendorId: '_' };
    window.history.replaceState(
      null,
      '',
      '/projects/_/vendors/_/?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA&nativeId2=9HrBC1jMQ3KlZw4CssPUeQ',
    );
    render(<Invoice name="vendorId" position={1} />);
    expect(screen.getByRole('status').textContent).toBe('f47ac10b-58cc-4372-a567-0e02b2c3d479');
  });

  it('hydrates the exported page without a mismatch, then shows the identifier', async () => {
    routeParams.current = { branch: '_', id: '_' };
    const container = document.createElement('div');
    container.innerHTML = renderToString(<Invoice />);
    expect(container.textContent).toBe('_');
    document.body.appendChild(container);

    window.history.replaceState(null, '', '/shop/b/_/invoices/_/?nativeId=Ej5FZ-ibEtOkVkJmFBdAAA');
    const onRecoverableError = vi.fn();
    await act(async () => {
      hydrateRoot(container, <Invoice />, { onRecoverableError });
    });
    expect(onRecoverableError).not.toHaveBeenCalled();
    expect(container.textContent).toBe(INVOICE_ID);
    container.remove();
  });
});
