'use client';

import { useState } from 'react';
import { apiFetch, invalidatePrefix, isApiClientError } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, Input, Label, PageContainer, PageHeader } from './projectKit';
import { expenseDraftProblem } from '../expenses/expenseRules';
import { projectPath, useProjectNavigation } from './useProjects';

interface NewProjectForm {
  name: string;
  clientName: string;
  contractAmount: string;
  location: string;
  workOrderNumber: string;
  workOrderDate: string;
}

/** The first problem of the form, or null. */
export function newProjectProblem(form: NewProjectForm): string | null {
  if (form.name.trim() === '') return 'Please fill in project name';
  if (form.clientName.trim() === '') return 'Please fill in client name';
  const amount = expenseDraftProblem({ description: form.name, amount: form.contractAmount, expenseDate: '2000-01-01' });
  return amount;
}

export function NewProjectPage() {
  const zone = useAuthStore((s) => s.timezone);
  const { open } = useProjectNavigation();
  const [form, setForm] = useState<NewProjectForm>(() => ({
    name: '', clientName: '', contractAmount: '', location: '', workOrderNumber: '', workOrderDate: orgTodayKey(zone),
  }));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const set = (patch: Partial<NewProjectForm>) => { setForm((f) => ({ ...f, ...patch })); setError(null); };
  async function create() {
    const problem = newProjectProblem(form);
    if (problem) return setError(problem);
    setSaving(true);
    try {
      const answer = await apiFetch<{ id: string }>('/api/v1/projects', {
        method: 'POST',
        body: JSON.stringify({
          name: form.name.trim(),
          contractAmount: Number(form.contractAmount.trim()),
          location: form.location.trim(),
          workOrder: {
            workOrderNumber: form.workOrderNumber.trim() || `WO-${Date.now()}`,
            workOrderDate: form.workOrderDate,
            clientName: form.clientName.trim(),
          },
        }),
      });
      await invalidatePrefix('projects');
      open(projectPath(answer.id));
    } catch (e) {
      setError(isApiClientError(e) && e.message ? e.message : 'Could not create project');
    } finally {
      setSaving(false);
    }
  }
  const field = (key: keyof NewProjectForm, label: string, extra: Partial<React.ComponentProps<typeof Input>> = {}) => (
    <div className="space-y-1">
      <Label htmlFor={`np-${key}`}>{label}</Label>
      <Input id={`np-${key}`} value={form[key]} onChange={(e) => set({ [key]: e.target.value })} {...extra} />
    </div>
  );
  return (
    <PageContainer className="max-w-2xl">
      <PageHeader title="New Project" />
      <Card>
        <CardContent className="space-y-4 p-4">
          {field('name', 'Project Name')}
          {field('clientName', 'Client Name')}
          {field('contractAmount', 'Contract Amount (₹)', { inputMode: 'decimal' })}
          {field('location', 'Location')}
          {field('workOrderNumber', 'Work Order Number')}
          {field('workOrderDate', 'Work Order Date', { type: 'date' })}
          {error ? <p className="text-sm text-destructive" role="alert">{error}</p> : null}
          <Button className="w-full" disabled={saving} onClick={() => void create()}>{saving ? 'Creating...' : 'Create Project'}</Button>
        </CardContent>
      </Card>
    </PageContainer>
  );
}
