'use client';

import { useEffect, useMemo, useState } from 'react';
import { useSearchParams } from 'next/navigation';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, invalidatePrefix, isApiClientError, queryKeys } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, Input, Label, PageContainer, PageHeader } from '@/foundation/ui';
import { PROJECT_PAYMENT_METHODS } from '../invoices/projectInvoice';
import { projectPath, useOrgId, useProjectNavigation } from '../projects/useProjects';
import { expenseDraftProblem, matchVendors, uniqueVendors, type VendorOption } from './expenseRules';

const EXPENSE_METHOD_LABELS: Record<string, string> = { BANK: 'Bank Transfer' };

export function useVendors() {
  const orgId = useOrgId();
  return useQuery({
    queryKey: [...queryKeys.org(orgId), 'vendors'],
    queryFn: ({ signal }) => apiFetch<VendorOption[]>('/api/v1/vendors', { signal }),
    enabled: orgId !== '',
  });
}

/** Picks a vendor by name, or creates one on the spot when the name is new. */
export function VendorPicker({ value, onChange }: { value: VendorOption | null; onChange: (vendor: VendorOption | null) => void }) {
  const vendors = useVendors();
  const client = useQueryClient();
  const orgId = useOrgId();
  // What the user typed since the last choice; null shows the chosen vendor's name.
  const [typedText, setTyped] = useState<string | null>(null);
  const typed = typedText ?? value?.name ?? '';
  const [open, setOpen] = useState(false);
  const [creating, setCreating] = useState(false);
  const unique = useMemo(() => uniqueVendors(vendors.data ?? []), [vendors.data]);
  const { matches, exact, normalized } = matchVendors(unique, typed);
  async function addOrPick() {
    if (exact) return pick(exact);
    setCreating(true);
    try {
      const made = await apiFetch<VendorOption>('/api/v1/vendors', { method: 'POST', body: JSON.stringify({ name: typed.trim().replace(/\s+/g, ' ') }) });
      await client.invalidateQueries({ queryKey: [...queryKeys.org(orgId), 'vendors'] });
      pick(made);
    } finally {
      setCreating(false);
    }
  }
  function pick(vendor: VendorOption) {
    onChange(vendor);
    setTyped(null);
    setOpen(false);
  }
  return (
    <div className="relative">
      <Input
        placeholder={open ? 'Type vendor name...' : 'Search or add vendor...'}
        value={typed}
        onFocus={() => setOpen(true)}
        onChange={(e) => {
          setTyped(e.target.value);
          setOpen(true);
          if (e.target.value.trim() === '') onChange(null);
        }}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && normalized !== '') {
            e.preventDefault();
            void addOrPick();
          }
        }}
        aria-label="Vendor"
      />
      {open ? (
        <div className="absolute z-20 mt-1 max-h-64 w-full overflow-y-auto rounded-md border bg-popover p-1 shadow" role="listbox">
          {unique.length === 0 && normalized === '' ? <p className="p-2 text-sm text-muted-foreground">No vendors yet</p> : null}
          {matches.map((v) => (
            <button key={v.id} type="button" role="option" aria-selected={value?.id === v.id} className="block w-full rounded px-2 py-1.5 text-left text-sm hover:bg-muted" onClick={() => pick(v)}>
              {v.name}
            </button>
          ))}
          {normalized !== '' && !exact ? (
            <button type="button" disabled={creating} className="block w-full rounded px-2 py-1.5 text-left text-sm font-medium text-primary hover:bg-muted" onClick={() => void addOrPick()}>
              Add &quot;{normalized}&quot;
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

export function ExpenseFormPage() {
  const search = useSearchParams();
  const projectId = search.get('projectId') ?? '';
  const vendorId = search.get('vendorId');
  const { open, replace } = useProjectNavigation();
  const userName = useAuthStore((s) => s.user?.name ?? null);
  const zone = useAuthStore((s) => s.timezone);
  const vendors = useVendors();
  // Undefined until the user picks: then the address's vendor is chosen once the list has loaded.
  const [picked, setVendor] = useState<VendorOption | null | undefined>(undefined);
  const vendor = picked !== undefined ? picked : (vendorId ? vendors.data?.find((v) => v.id === vendorId) ?? null : null);
  const [description, setDescription] = useState('');
  const [amount, setAmount] = useState('');
  const [expenseDate, setExpenseDate] = useState(() => orgTodayKey(zone));
  const [method, setMethod] = useState('CASH');
  const [error, setError] = useState<string | null>(null);
  const [duplicate, setDuplicate] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!projectId) replace('/projects');
  }, [projectId, replace]);

  async function save(skipDuplicateCheck: boolean) {
    const problem = expenseDraftProblem({ description, amount, expenseDate });
    if (problem) return setError(problem);
    setSaving(true);
    setError(null);
    try {
      const body: Record<string, unknown> = {
        projectId, amount: amount.trim(), expenseDate, description: description.trim(), paymentMethod: method, skipDuplicateCheck,
      };
      if (vendor) body.vendorId = vendor.id;
      await apiFetch('/api/v1/expenses', { method: 'POST', body: JSON.stringify(body) });
      await invalidatePrefix(`project:${projectId}`);
      open(projectPath(projectId, '?tab=expenses'));
    } catch (e) {
      if (isApiClientError(e) && e.status === 409) setDuplicate(true);
      else setError(isApiClientError(e) && e.message ? e.message : 'Failed to save expense');
    } finally {
      setSaving(false);
    }
  }

  if (!projectId) return null;
  return (
    <PageContainer className="max-w-2xl">
      <p className="text-xs uppercase tracking-wide text-muted-foreground">Finance</p>
      <PageHeader title="Add Expense" description={`Record what you paid from your pocket${userName ? ` — logged as ${userName}` : ''}.`} />
      <Card>
        <CardContent className="space-y-4 p-4">
          <div className="space-y-1"><Label>Vendor</Label><VendorPicker value={vendor} onChange={setVendor} /></div>
          <div className="space-y-1">
            <Label htmlFor="expense-reason">Reason for payment</Label>
            <Input id="expense-reason" placeholder="e.g. Paint supply, Labour week 2" value={description} onChange={(e) => { setDescription(e.target.value); setDuplicate(false); }} />
          </div>
          <div className="grid gap-4 sm:grid-cols-2">
            <div className="space-y-1">
              <Label htmlFor="expense-amount">Amount (₹)</Label>
              <Input id="expense-amount" inputMode="decimal" value={amount} onChange={(e) => { setAmount(e.target.value); setDuplicate(false); }} />
            </div>
            <div className="space-y-1">
              <Label htmlFor="expense-date">Date</Label>
              <Input id="expense-date" type="date" value={expenseDate} onChange={(e) => { setExpenseDate(e.target.value); setDuplicate(false); }} />
            </div>
          </div>
          <div className="space-y-1">
            <Label htmlFor="expense-method">Payment method</Label>
            <select id="expense-method" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={method} onChange={(e) => setMethod(e.target.value)}>
              {PROJECT_PAYMENT_METHODS.map((m) => <option key={m.value} value={m.value}>{EXPENSE_METHOD_LABELS[m.value] ?? m.label}</option>)}
            </select>
          </div>
          {error ? <p className="text-sm text-destructive" role="alert">{error}</p> : null}
          {duplicate ? (
            <div className="flex items-center justify-between gap-3 rounded-md border border-amber-400 bg-amber-50 p-3 text-sm dark:bg-amber-950" role="alert">
              <span>Similar expense found. Save anyway?</span>
              <Button size="sm" disabled={saving} onClick={() => void save(true)}>Save anyway</Button>
            </div>
          ) : null}
          <Button className="w-full" disabled={saving} onClick={() => void save(false)}>{saving ? 'Saving...' : 'Save Expense'}</Button>
        </CardContent>
      </Card>
    </PageContainer>
  );
}
