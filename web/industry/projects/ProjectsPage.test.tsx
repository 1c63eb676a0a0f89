import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation/session';
import { ToastProvider } from '@/foundation/ui';

vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace: vi.fn() }), usePathname: () => '/projects' }));

let answer: unknown = [];
vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string) => {
    if (path === '/api/v1/projects') return answer;
    throw new Error(`unexpected ${path}`);
  },
}));

import { ProjectsPage } from './ProjectsPage';

const HALL = { id: 'p1', name: 'Sector 21 Community Hall', status: 'ACTIVE', contractAmountPaise: '250000000', workOrder: { clientName: 'Municipal Corporation' } };

function mount(role: string, projects: unknown[]) {
  answer = projects;
  useAuthStore.setState({ activeOrganizationId: 'org-kapoor', activeBusinessType: 'CONTRACTOR', role });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ToastProvider>
        <ProjectsPage />
      </ToastProvider>
    </QueryClientProvider>,
  );
}

afterEach(() => {
  cleanup();
  useAuthStore.setState({ activeOrganizationId: null, activeBusinessType: null, role: null });
});

// Starting, completing, merging and deleting work are the owner's; the cloud refuses them to
// everyone else, so nobody else is offered them.
describe('the work order list offers creating and changing work to the owner only', () => {
  it.each([
    ['OWNER', true],
    ['PARTNER', false],
    ['ACCOUNTANT', false],
    ['VIEWER', false],
  ])('%s: offered %s', async (role, offered) => {
    mount(role, [HALL]);
    await screen.findByText('Sector 21 Community Hall');
    expect(screen.queryByRole('link', { name: 'New Work Order' }) !== null).toBe(offered);
    expect(screen.queryByRole('link', { name: 'Manual Project' }) !== null).toBe(offered);
    expect(screen.queryByRole('button', { name: 'Work order actions' }) !== null).toBe(offered);
  });

  it('the empty list gives a partner its message without the upload button', async () => {
    mount('PARTNER', []);
    await screen.findByText('No active work orders.');
    expect(screen.queryByRole('link', { name: 'New Work Order' })).toBeNull();
  });
});
