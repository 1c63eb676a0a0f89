import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { BoqPage } from './BoqPage';
import { DesignStagesPage } from './DesignStagesPage';
import { MaterialPage } from './MaterialPage';

const replace = vi.fn();
vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn(), replace }), usePathname: () => '/', useSearchParams: () => new URLSearchParams() }));

interface Call { method: string; path: string; body?: Record<string, unknown> }
const calls: Call[] = [];
let boq: Record<string, unknown>[] = [];
let stages: { id: string; name: string; feePaise: string | null; status: string; revisions: Record<string, unknown>[] }[] = [];
let failNext: string | null = null;

vi.mock('@/foundation/api/apiFetch', () => ({
  apiFetch: async (path: string, init: { method?: string; body?: string } = {}) => {
    const method = init.method ?? 'GET';
    const body = init.body ? (JSON.parse(init.body) as Record<string, unknown>) : undefined;
    calls.push({ method, path, body });
    if (failNext && path.startsWith(failNext) && method !== 'GET') {
      failNext = null;
      throw new Error('refused');
    }
    if (path === '/api/v1/projects') return [{ id: 'p1', name: 'Sector 21 Community Hall', nickname: 'Community Hall', status: 'ACTIVE', contractAmountPaise: '0', workOrder: null }];
    if (path.startsWith('/api/v1/contractor/boq') && method === 'GET') return boq;
    if (path === '/api/v1/contractor/boq') {
      const line = { id: `b${boq.length + 1}`, description: body!.description, unit: body!.unit, quantity: body!.quantity, ratePaise: String(Math.round(Number(body!.rateRupees) * 100)) };
      boq = [...boq, line];
      return line;
    }
    if (path.startsWith('/api/v1/contractor/measurements')) return [];
    if (path.startsWith('/api/v1/contractor/material') && method === 'GET') return [];
    if (path.startsWith('/api/v1/architect/stages') && method === 'GET') return stages;
    if (path === '/api/v1/architect/stages' && method === 'PATCH') {
      stages = stages.map((s) => (s.id === body!.stageId ? { ...s, status: String(body!.status) } : s));
      return stages.find((s) => s.id === body!.stageId);
    }
    if (path === '/api/v1/architect/stages' && body?.stageId) {
      stages = stages.map((s) => (s.id === body.stageId ? { ...s, revisions: [...s.revisions, { id: `r${s.revisions.length + 1}`, revisionNo: s.revisions.length + 1, title: body.title, createdBy: { name: 'Asha' } }] } : s));
      return stages.find((s) => s.id === body.stageId);
    }
    throw new Error(`unexpected ${method} ${path}`);
  },
}));

function mount(ui: ReactNode, businessType: string | null, enabledModules: Record<string, unknown>) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ActiveOrgModulesProvider value={{ businessType, enabledModules, settings: null }}>{ui}</ActiveOrgModulesProvider>
    </QueryClientProvider>,
  );
}

async function chooseProject() {
  await screen.findByRole('option', { name: 'Community Hall' });
  fireEvent.change(screen.getByLabelText('Project'), { target: { value: 'p1' } });
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const callsTo = (prefix: string, method = 'GET') => calls.filter((c) => c.path.startsWith(prefix) && c.method === method);

beforeEach(() => {
  calls.length = 0;
  boq = [];
  stages = [
    { id: 's1', name: 'Concept', feePaise: '2500000', status: 'APPROVED', revisions: [] },
    { id: 's2', name: 'Working drawings', feePaise: null, status: 'PENDING', revisions: [] },
  ];
  failNext = null;
  replace.mockClear();
  useAuthStore.setState({ activeOrganizationId: 'org-1', role: 'OWNER', timezone: 'Asia/Kolkata' });
});
afterEach(() => {
  cleanup();
  useAuthStore.setState({ activeOrganizationId: null, role: null });
});

describe('the business type and module of the site tools', () => {
  it.each([
    { page: <BoqPage />, type: 'ARCHITECT' },
    { page: <MaterialPage />, type: 'SHOPKEEPER' },
    { page: <DesignStagesPage />, type: 'CONTRACTOR' },
  ])('sends a $type organisation to the dashboard', async ({ page, type }) => {
    mount(page, type, {});
    expect(screen.getByRole('status').textContent).toBe('Redirecting...');
    await waitFor(() => expect(replace).toHaveBeenCalledWith('/dashboard'));
  });

  it('waits while the business type is not known yet', () => {
    mount(<BoqPage />, null, {});
    expect(screen.getByRole('status').textContent).toBe('Loading...');
    expect(replace).not.toHaveBeenCalled();
  });

  it('explains a module that is off', () => {
    mount(<MaterialPage />, 'CONTRACTOR', { contractor_material: false });
    expect(screen.getByRole('heading').textContent).toBe('Material Issue is optional');
    expect(screen.getByText('Turn on material issue in Manage Organization → Features.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Manage Organization' }).getAttribute('href')).toBe('/settings/organization');
    expect(calls).toHaveLength(0);
  });
});

describe('the bill of quantities', () => {
  it('adds a line that reads its amount, keeps the unit and reads measurements only when shown', async () => {
    mount(<BoqPage />, 'CONTRACTOR', { contractor_boq: true });
    expect(screen.getByText('Select a project to continue.')).toBeTruthy();
    await chooseProject();
    await screen.findByText('No BOQ items yet.');
    fireEvent.change(field('Description'), { target: { value: 'Wall plaster' } });
    fireEvent.change(field('Qty'), { target: { value: '12.5' } });
    fireEvent.change(field('Rate ₹'), { target: { value: '180' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add line' }));
    await screen.findByText('12.5 sqm × ₹180 = ₹2,250');
    expect(callsTo('/api/v1/contractor/boq', 'POST')[0]?.body).toEqual({ projectId: 'p1', description: 'Wall plaster', unit: 'sqm', quantity: 12.5, rateRupees: '180' });
    expect(field('Description').value).toBe('');
    expect(field('Qty').value).toBe('');
    expect(field('Rate ₹').value).toBe('');
    expect(field('Unit').value).toBe('sqm');
    expect(callsTo('/api/v1/contractor/boq')).toHaveLength(2);

    expect(callsTo('/api/v1/contractor/measurements')).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Measurements' }));
    await screen.findByText('No measurements yet.');
    expect(callsTo('/api/v1/contractor/measurements')).toHaveLength(1);
    expect(field('Date').value).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });

  it('keeps what was typed when the line is refused', async () => {
    mount(<BoqPage />, 'CONTRACTOR', { contractor_boq: true });
    await chooseProject();
    await screen.findByText('No BOQ items yet.');
    fireEvent.change(field('Description'), { target: { value: '   ' } });
    fireEvent.change(field('Qty'), { target: { value: '2' } });
    fireEvent.change(field('Rate ₹'), { target: { value: '10' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add line' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Description is required');
    failNext = '/api/v1/contractor/boq';
    fireEvent.change(field('Description'), { target: { value: 'Putty' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add line' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Failed to add BOQ item'));
    expect(field('Description').value).toBe('Putty');
  });
});

describe('the design stages', () => {
  it('keeps one revision field per stage and moves a stage back in one tap', async () => {
    mount(<DesignStagesPage />, 'ARCHITECT', { architect_stages: true });
    await chooseProject();
    const concept = within(await screen.findByRole('listitem', { name: 'Concept' }));
    const drawings = within(screen.getByRole('listitem', { name: 'Working drawings' }));
    expect(concept.getByText('Fee ₹25,000')).toBeTruthy();
    expect(drawings.queryByText(/^Fee /)).toBeNull();

    concept.getByRole('button', { name: 'Add revision' }).click();
    expect((await concept.findByRole('alert')).textContent).toBe('Revision title is required');
    expect(callsTo('/api/v1/architect/stages', 'POST')).toHaveLength(0);

    fireEvent.change(concept.getByPlaceholderText('New revision title'), { target: { value: 'Sketch v1' } });
    fireEvent.change(drawings.getByPlaceholderText('New revision title'), { target: { value: 'Plan set' } });
    fireEvent.click(concept.getByRole('button', { name: 'Add revision' }));
    await concept.findByText('R1: Sketch v1 · Asha');
    expect((concept.getByPlaceholderText('New revision title') as HTMLInputElement).value).toBe('');
    expect((drawings.getByPlaceholderText('New revision title') as HTMLInputElement).value).toBe('Plan set');
    expect(concept.queryByRole('alert')).toBeNull();

    expect(concept.getByRole('button', { name: 'APPROVED' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(concept.getByRole('button', { name: 'PENDING' }));
    await waitFor(() => expect(concept.getByRole('button', { name: 'PENDING' }).getAttribute('aria-pressed')).toBe('true'));
    expect(callsTo('/api/v1/architect/stages', 'PATCH').map((c) => c.body)).toEqual([{ stageId: 's1', status: 'PENDING' }]);
  });
});
