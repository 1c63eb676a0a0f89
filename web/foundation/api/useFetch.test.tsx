import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setActiveOrganizationId } from './activeOrganization';
import { useFetch } from './useFetch';

function withClient(client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 120_000 } } })) {
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { client, wrapper };
}

afterEach(() => setActiveOrganizationId(null));

describe('useFetch', () => {
  it('loads under the organisation’s key and tells the failure as its sentence', async () => {
    setActiveOrganizationId('o');
    const { client, wrapper } = withClient();
    const loader = vi.fn().mockResolvedValueOnce({ total: 3 }).mockRejectedValueOnce(new Error('Please sign in to continue.'));
    const { result } = renderHook(() => useFetch('dashboard', loader), { wrapper });
    expect(result.current).toMatchObject({ data: null, loading: true, error: null });
    await waitFor(() => expect(result.current.data).toEqual({ total: 3 }));
    expect(client.getQueryData(['org', 'o', 'dashboard'])).toEqual({ total: 3 });

    await result.current.refetch();
    await waitFor(() => expect(result.current.error).toBe('Please sign in to continue.'));
  });

  it('does not load without an active organisation or when disabled', () => {
    const { wrapper } = withClient();
    const loader = vi.fn().mockResolvedValue(1);
    const first = renderHook(() => useFetch('dashboard', loader), { wrapper });
    setActiveOrganizationId('o');
    const second = renderHook(() => useFetch('dashboard', loader, { enabled: false }), { wrapper });
    expect(loader).not.toHaveBeenCalled();
    expect([first.result.current.loading, second.result.current.loading]).toEqual([false, false]);
  });

  it('loads again on every use when forced, and not otherwise', async () => {
    setActiveOrganizationId('o');
    const { wrapper } = withClient();
    const loader = vi.fn().mockResolvedValue('fresh');
    const first = renderHook(() => useFetch('projects', loader), { wrapper });
    await waitFor(() => expect(first.result.current.data).toBe('fresh'));
    renderHook(() => useFetch('projects', loader), { wrapper });
    expect(loader).toHaveBeenCalledTimes(1);
    renderHook(() => useFetch('projects', loader, { force: true }), { wrapper });
    await waitFor(() => expect(loader).toHaveBeenCalledTimes(2));
  });
});
