'use client';

import { useEffect } from 'react';
import { useSearchParams } from 'next/navigation';
import { projectPath, useProjectNavigation } from './useProjects';

/** The older per-area addresses: onto the project they name, else the list. Replaces, never pushes. */
export function RedirectToProjects() {
  const search = useSearchParams();
  const { replace } = useProjectNavigation();
  const projectId = search.get('projectId');
  useEffect(() => {
    replace(projectId ? projectPath(projectId) : '/projects');
  }, [projectId, replace]);
  return <p className="p-6 text-sm text-muted-foreground">Select a work order to continue…</p>;
}

/** The old payment form: the expense form with the same project and vendor. */
export function RedirectPaymentToExpense() {
  const search = useSearchParams();
  const { replace } = useProjectNavigation();
  const projectId = search.get('projectId');
  const vendorId = search.get('vendorId');
  useEffect(() => {
    if (!projectId) return replace('/projects');
    const query = new URLSearchParams({ projectId });
    if (vendorId) query.set('vendorId', vendorId);
    replace(`/expenses/new?${query.toString()}`);
  }, [projectId, vendorId, replace]);
  return <p className="p-6 text-sm text-muted-foreground">Redirecting...</p>;
}
