import { QueryClient } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation';
import { DeletionEntry } from './OrganizationDeletion';

const steps = vi.hoisted(() => ({ seen: [] as string[], switchOk: true }));

vi.mock('@/foundation', async (importOriginal) => {
  const original = await importOriginal<typeof import('@/foundation')>();
  return {
    ...original,
    apiFetch: async (path: string, init: { method?: string } = {}) => {
      if (init.method === 'DELETE') {
        steps.seen.push(`DELETE ${path}`);
        return { nextOrganizationId: 'org-main', scheduledOrganizationName: 'Gupta Traders', scheduledDeletionAt: '2026-12-17T21:00:00.000Z' };
      }
      if (path === '/api/v1/organizations/list') {
        steps.seen.push('list');
        return { organizations: [{ id: 'org-main', name: 'Sharma Stores', role: 'OWNER' }] };
      }
      return {};
    },
    switchOrganization: async (org: { id: string }) => {
      steps.seen.push(`switch ${org.id}`);
      return steps.switchOk;
    },
  };
});

function mount() {
  const onDone = vi.fn((message: string) => steps.seen.push(`notice ${message}`));
  render(
    <DeletionEntry
      orgId="org-gupta"
      name="Gupta Traders"
      deletion={{ canDelete: true, canCancel: false, scheduledAt: null }}
      queryClient={new QueryClient()}
      onDone={onDone}
    />,
  );
  fireEvent.click(screen.getByRole('button', { name: 'Delete…' }));
  fireEvent.click(screen.getByRole('button', { name: 'Delete this organization' }));
  fireEvent.click(screen.getByRole('button', { name: 'Schedule deletion' }));
  return onDone;
}

beforeEach(() => {
  steps.seen = [];
  steps.switchOk = true;
  useAuthStore.setState({
    activeOrganizationId: 'org-gupta',
    bootstrap: async () => {
      steps.seen.push('session');
    },
  } as never);
});

describe('scheduling an organisation for deletion', () => {
  it('deletes, moves to the next organisation, renews the session and only then tells the owner', { timeout: 20_000 }, async () => {
    const onDone = mount();
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1), { timeout: 10_000 });
    expect(steps.seen.map((s) => s.split(' ')[0])).toEqual(['DELETE', 'list', 'switch', 'session', 'notice']);
    expect(steps.seen[0]).toBe('DELETE /api/v1/organizations/org-gupta');
    expect(steps.seen[2]).toBe('switch org-main');
    expect(steps.seen[4]).toMatch(/Gupta Traders/);
  });

  it('a failed switch is shown and tells nothing of a deletion', async () => {
    steps.switchOk = false;
    const onDone = mount();
    await screen.findByText('Could not switch active organization after delete');
    expect(onDone).not.toHaveBeenCalled();
    expect(steps.seen).not.toContain('session');
  });
});
