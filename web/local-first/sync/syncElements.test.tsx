import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reportLocalDbError } from '../db/localDbHealth';
import { LocalDataAlert } from './LocalDataAlert';
import { OfflineBanner } from './OfflineBanner';
import { createSyncEngine, setSyncEngine } from './syncEngine';
import { resetSyncHubFlags, setSyncHubShellDetection } from './syncHub';
import { setSyncSession, noSyncSession } from './syncSession';
import { SyncStatusPill } from './SyncStatusPill';
import { INITIAL_SYNC_STATE, useSyncStore } from './useSyncStore';

beforeEach(() => {
  useSyncStore.setState(INITIAL_SYNC_STATE);
  setSyncHubShellDetection(() => true);
  setSyncSession({ ...noSyncSession, getSnapshot: () => ({ ...noSyncSession.getSnapshot(), activeOrganizationId: 'org-1' }) });
});

afterEach(() => {
  setSyncHubShellDetection(null);
  resetSyncHubFlags();
  setSyncSession(null);
  setSyncEngine(null);
});

describe('SyncStatusPill', () => {
  it('shows the state and syncs at once when clicked', () => {
    const engine = createSyncEngine();
    const runSync = vi.spyOn(engine, 'runSync').mockResolvedValue();
    setSyncEngine(engine);
    act(() => useSyncStore.setState({ pending: 3 }));
    render(<SyncStatusPill />);
    const pill = screen.getByRole('button', { name: '3 waiting' });
    expect(pill.getAttribute('title')).toBe('3 waiting');
    fireEvent.click(pill);
    expect(runSync).toHaveBeenCalledWith('org-1', { force: true });
  });

  it('reads the outbox counts as soon as it is shown, so a new page never says "Synced" while changes wait', async () => {
    const engine = createSyncEngine();
    const outboxSummary = vi.fn(async () => ({ pending: 1, error: 0, dead: 0, stuck: 0, syncing: 0 }));
    vi.spyOn(engine.deps, 'db').mockReturnValue({ outboxSummary } as unknown as ReturnType<typeof engine.deps.db>);
    setSyncEngine(engine);
    render(<SyncStatusPill />);
    expect(await screen.findByRole('button', { name: '1 waiting' })).toBeTruthy();
    expect(outboxSummary).toHaveBeenCalledWith('org-1');
  });

  it('adds the "Cloud full" chip linking to storage, and hides itself off a hub', () => {
    act(() => useSyncStore.setState({ quotaFull: true }));
    const { unmount } = render(<SyncStatusPill />);
    expect(screen.getByRole('link', { name: 'Cloud full' }).getAttribute('href')).toBe('/settings/storage');
    unmount();
    setSyncHubShellDetection(() => false);
    const { container } = render(<SyncStatusPill />);
    expect(container.innerHTML).toBe('');
  });
});

describe('OfflineBanner', () => {
  it('follows the store', () => {
    const { container } = render(<OfflineBanner />);
    expect(container.innerHTML).toBe('');
    act(() => useSyncStore.setState({ connection: 'offline', pending: 5 }));
    expect(screen.getByRole('status').textContent).toBe(
      'No internet — bills, returns and stock still work on this device. 5 change(s) will upload when Wi\u2011Fi returns.',
    );
    act(() => useSyncStore.setState({ connection: 'online', errorCount: 1 }));
    expect(screen.getByRole('status').textContent).toBe('1 upload(s) need attention. Review in Storage & Sync.');
    expect(screen.getByRole('link', { name: 'Storage & Sync' }).getAttribute('href')).toBe('/settings/storage');
  });
});

describe('LocalDataAlert', () => {
  it('appears on a stock conflict and on a local store failure, with the repair link', () => {
    const { container } = render(<LocalDataAlert />);
    expect(container.innerHTML).toBe('');
    act(() => reportLocalDbError('org-1', 'Could not load encrypted shop data from this PC.'));
    expect(screen.getByRole('alert').textContent).toBe(
      'Could not load encrypted shop data from this PC. Settings → Storage → Repair full catalog from cloud',
    );
    act(() => useSyncStore.setState({ stockConflict: true }));
    expect(screen.getByRole('alert').textContent).toContain('Stock on this PC does not match the cloud');
    expect(screen.getByRole('link').getAttribute('href')).toBe('/settings/storage');
  });
});
