import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render as renderPlain, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emptyAuthState, useAuthStore } from '../session/authStore';
import { CommandPalette, PALETTE_SEARCH_DELAY_MS } from './CommandPalette';
import { useCommandPaletteStore } from './commandPaletteStore';
import { offlineExpiryText } from './OfflineAccessBanner';

vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn() }), usePathname: () => '/dashboard' }));
const searched: string[] = [];
let fail = false;
vi.mock('../api/apiFetch', () => ({
  apiFetch: async (path: string) => {
    searched.push(path);
    if (fail) throw new Error('offline');
    return { projects: [{ id: 'p1', name: 'Tower B plastering' }], vendors: [] };
  },
}));

const render = (ui: ReactElement) => renderPlain(<QueryClientProvider client={new QueryClient()}>{ui}</QueryClientProvider>);

beforeEach(() => {
  vi.useFakeTimers();
  searched.length = 0;
  fail = false;
  useAuthStore.setState({ ...emptyAuthState(), activeBusinessType: 'CONTRACTOR', role: 'OWNER', activeOrganizationId: 'o1' });
  useCommandPaletteStore.setState({ open: true });
});
afterEach(() => {
  vi.useRealTimers();
  useAuthStore.setState(emptyAuthState());
});

const typeQuery = (text: string) => fireEvent.change(screen.getByPlaceholderText('Search or jump to…'), { target: { value: text } });

describe('the palette search', () => {
  it('asks the cloud once, 250 ms after typing stops', async () => {
    render(<CommandPalette />);
    typeQuery('tow');
    await act(() => vi.advanceTimersByTimeAsync(PALETTE_SEARCH_DELAY_MS - 50));
    typeQuery('tower');
    await act(() => vi.advanceTimersByTimeAsync(PALETTE_SEARCH_DELAY_MS - 1));
    expect(searched).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(searched).toEqual(['/api/v1/search?q=tower']);
    expect(screen.getByRole('group', { name: 'Work Orders' }).textContent).toContain('Tower B plastering');
  });

  it('a failed search shows none of the cloud matches', async () => {
    fail = true;
    render(<CommandPalette />);
    typeQuery('tower');
    await act(() => vi.advanceTimersByTimeAsync(PALETTE_SEARCH_DELAY_MS));
    expect(screen.getByText('No results for “tower”.')).toBeTruthy();
  });

  it('arrow keys move cyclically', () => {
    render(<CommandPalette />);
    const field = screen.getByPlaceholderText('Search or jump to…');
    const selected = () => screen.getAllByRole('option').find((o) => o.getAttribute('aria-selected') === 'true')?.textContent;
    expect(selected()).toBe('Keyboard shortcuts');
    fireEvent.keyDown(field, { key: 'ArrowUp' });
    expect(selected()).toBe('Keyboard shortcuts');
    expect(screen.getAllByRole('option').at(-1)?.getAttribute('aria-selected')).toBe('true');
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    expect(screen.getAllByRole('option')[0]?.getAttribute('aria-selected')).toBe('true');
  });
});

describe('offline access notice', () => {
  it.each([
    [null, null],
    [0, null],
    [1, 'Offline access expires in 1 day. Sign in online to renew your 30-day device session.'],
    [7, 'Offline access expires in 7 days. Sign in online to renew your 30-day device session.'],
    [8, null],
  ])('%s days left: %s', (days, text) => {
    expect(offlineExpiryText(days)).toBe(text);
  });
});
