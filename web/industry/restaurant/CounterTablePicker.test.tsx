import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';

const apiFetch = vi.hoisted(() => vi.fn());
vi.mock('@/foundation/api', async (original) => ({ ...(await original<object>()), apiFetch }));

import { CounterTablePicker } from './CounterTablePicker';

const T1 = { id: 't1', name: 'T1', area: null, seats: 4, status: 'OCCUPIED', sortOrder: 1 };
const R1 = { id: 'r1', name: 'R1', area: 'Rooftop', seats: 2, status: 'FREE', sortOrder: 1 };

function Picker({ initial, onChange }: { initial: string | null; onChange: (id: string | null) => void }) {
  const [tableId, setTableId] = useState(initial);
  return (
    <CounterTablePicker
      tableId={tableId}
      disabled={false}
      onChange={(next) => {
        setTableId(next);
        onChange(next);
      }}
    />
  );
}

function mount(modules: Record<string, boolean>, initial: string | null = null, onChange: (id: string | null) => void = () => undefined) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ActiveOrgModulesProvider value={{ businessType: 'SHOPKEEPER', enabledModules: modules, settings: null }}>
        <Picker initial={initial} onChange={onChange} />
      </ActiveOrgModulesProvider>
    </QueryClientProvider>,
  );
}

describe("the counter's table picker", () => {
  beforeEach(() => {
    apiFetch.mockReset();
    useAuthStore.setState({ activeOrganizationId: 'org-rasoi' });
  });

  it('lists the takeaway first, then the tables by area with their seats and status', async () => {
    apiFetch.mockResolvedValue({ tables: [T1, R1] });
    mount({ restaurant_tables: true });
    const select = screen.getByLabelText('Table') as HTMLSelectElement;
    await waitFor(() => expect(select.options).toHaveLength(3));
    expect(select.options[0]!.textContent).toBe('Takeaway');
    const groups = [...select.querySelectorAll('optgroup')].map((group) => [group.label, within(group as HTMLElement).getAllByRole('option').map((o) => o.textContent)]);
    expect(groups).toEqual([
      ['Main floor', ['T1 · 4 seats · Occupied']],
      ['Rooftop', ['R1 · 2 seats · Free']],
    ]);
  });

  it('is not there without the tables module, and asks nothing', () => {
    mount({});
    expect(screen.queryByLabelText('Table')).toBeNull();
    expect(apiFetch).not.toHaveBeenCalled();
  });

  it('lets go of a table that is no longer on the floor', async () => {
    apiFetch.mockResolvedValue([R1]);
    const changes: (string | null)[] = [];
    mount({ restaurant_tables: true }, 't1', (id) => changes.push(id));
    await waitFor(() => expect(changes).toEqual([null]));
    expect((screen.getByLabelText('Table') as HTMLSelectElement).value).toBe('');
  });
});
