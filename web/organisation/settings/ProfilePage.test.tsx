import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError, ToastProvider, useAuthStore } from '@/foundation';
import { ProfilePage } from './ProfilePage';

vi.mock('next/navigation', () => ({
  useRouter: () => ({ push: vi.fn(), replace: vi.fn() }),
  usePathname: () => '/settings/profile',
  useSearchParams: () => new URLSearchParams(),
}));

const cloud = vi.hoisted(() => ({
  calls: [] as { path: string; method?: string }[],
  answer: null as null | (() => Promise<Blob>),
  saved: [] as { blob: Blob; fileName: string }[],
}));
vi.mock('@/foundation/api/apiFetchBlob', () => ({
  apiFetchBlob: (path: string, init: { method?: string } = {}) => {
    cloud.calls.push({ path, method: init.method });
    return cloud.answer!();
  },
}));
vi.mock('@/customers/reports/downloadBlob', () => ({
  downloadBlob: (blob: Blob, fileName: string) => cloud.saved.push({ blob, fileName }),
}));

function mount(role: string) {
  useAuthStore.setState({
    initialized: true,
    status: 'authenticated',
    role,
    activeOrganizationId: 'org-sharma',
    user: { id: 'u-rajesh', name: 'Rajesh Sharma', email: 'rajesh@sharmastores.test', phone: null },
  } as never);
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <ToastProvider>
        <ProfilePage />
      </ToastProvider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  cloud.calls = [];
  cloud.saved = [];
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-01-15T10:00:00Z'));
});
afterEach(() => vi.useRealTimers());

describe('"Download my data"', () => {
  it("saves the cloud's ZIP under the day's name and says so", async () => {
    let deliver: (blob: Blob) => void = () => undefined;
    cloud.answer = () => new Promise<Blob>((resolve) => (deliver = resolve));
    mount('OWNER');
    fireEvent.click(screen.getByRole('button', { name: 'Download my data' }));
    const busy = await screen.findByRole('button', { name: 'Preparing ZIP…' });
    expect(busy).toHaveProperty('disabled', true);
    expect(cloud.calls).toEqual([{ path: '/api/v1/user/data-export', method: 'POST' }]);

    const zip = new Blob([new Uint8Array([0x50, 0x4b, 0x03, 0x04])], { type: 'application/zip' });
    deliver(zip);
    await screen.findByText('Data export downloaded');
    expect(cloud.saved).toEqual([{ blob: zip, fileName: 'dravelle-data-export-2026-01-15.zip' }]);
    expect(screen.getByRole('button', { name: 'Download my data' })).toHaveProperty('disabled', false);
  });

  it.each([
    [
      'a refusal shows its sentence',
      new ApiClientError(403, 'DOWNLOAD_FAILED', 'Only the organization owner can download the full business export.'),
      'Only the organization owner can download the full business export.',
    ],
    ['a failure without a sentence shows the fallback', new ApiClientError(500, 'DOWNLOAD_FAILED', ''), 'Could not export data'],
  ])('%s, saves nothing and lets the owner try again', async (_case, failure, shown) => {
    cloud.answer = () => Promise.reject(failure);
    mount('OWNER');
    fireEvent.click(screen.getByRole('button', { name: 'Download my data' }));
    await screen.findByText(shown);
    expect(cloud.saved).toEqual([]);
    expect(screen.queryByText('Data export downloaded')).toBeNull();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Download my data' })).toHaveProperty('disabled', false));
  });

  it('is not offered to anyone but the owner', () => {
    mount('CASHIER');
    expect(screen.queryByRole('button', { name: 'Download my data' })).toBeNull();
    expect(
      screen.getByText('Only the organization owner can download the full business export. Ask your owner or switch to an org you own.'),
    ).toBeTruthy();
  });
});
