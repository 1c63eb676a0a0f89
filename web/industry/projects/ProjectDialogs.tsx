'use client';

import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { apiFetch, invalidatePrefix, isApiClientError } from '@/foundation/api';
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label, useToast } from '@/foundation/ui';
import { checkNickname, deleteNameProblem, NICKNAME_MAX_LENGTH, type Project } from './projectRecord';

function errorText(error: unknown, fallback: string): string {
  return isApiClientError(error) && error.message ? error.message : fallback;
}

export function NicknameDialog({ project, open, onOpenChange }: { project: Project; open: boolean; onOpenChange: (open: boolean) => void }) {
  const [text, setText] = useState(project.nickname ?? '');
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  async function save() {
    const checked = checkNickname(text);
    if (!checked.ok) return setError(checked.error);
    setSaving(true);
    try {
      await apiFetch(`/api/v1/projects/${encodeURIComponent(project.id)}`, { method: 'PATCH', body: JSON.stringify({ nickname: checked.nickname }) });
      await Promise.all([invalidatePrefix('projects'), invalidatePrefix(`project:${project.id}`)]);
      onOpenChange(false);
    } catch {
      setError('Could not save nickname');
    } finally {
      setSaving(false);
    }
  }
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Work order nickname</DialogTitle>
          <DialogDescription>Optional short name for lists (e.g. &quot;Block A paint&quot;). Full name: {project.name}</DialogDescription>
        </DialogHeader>
        <Input value={text} maxLength={NICKNAME_MAX_LENGTH + 1} onChange={(e) => { setText(e.target.value); setError(null); }} aria-label="Nickname" />
        {error ? <p className="text-sm text-destructive">{error}</p> : null}
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>Cancel</Button>
          <Button onClick={() => void save()} disabled={saving}>Save</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function MergeDialog({ project, others, open, onOpenChange, onMerged }: {
  project: Project;
  others: readonly Project[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onMerged: () => void;
}) {
  const [source, setSource] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  async function merge() {
    if (!source) return setError('Please select a work order to merge');
    setBusy(true);
    try {
      await apiFetch(`/api/v1/projects/${encodeURIComponent(project.id)}/merge`, { method: 'POST', body: JSON.stringify({ sourceProjectId: source }) });
      await invalidatePrefix('projects');
      await invalidatePrefix('project:');
      onOpenChange(false);
      onMerged();
    } catch {
      setError('Merge failed');
    } finally {
      setBusy(false);
    }
  }
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Merge into this work order</DialogTitle>
          <DialogDescription>
            Move all expenses, payments, documents and partners from another work order into {project.name}. The other work order will be archived.
          </DialogDescription>
        </DialogHeader>
        <select className="h-10 rounded-md border bg-background px-3 text-sm" value={source} onChange={(e) => { setSource(e.target.value); setError(null); }} aria-label="Work order to merge">
          <option value="">Select work order...</option>
          {others.filter((p) => p.id !== project.id).map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}{p.workOrder?.workOrderNumber ? ` (WO #${p.workOrder.workOrderNumber})` : ''}
            </option>
          ))}
        </select>
        {error ? <p className="text-sm text-destructive">{error}</p> : null}
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>Cancel</Button>
          <Button onClick={() => void merge()} disabled={busy}>{busy ? 'Merging...' : 'Merge Work Orders'}</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function DeleteProjectDialog({ project, open, onOpenChange, onDeleted }: {
  project: Project;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onDeleted: () => void;
}) {
  const [typed, setTyped] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const { toast } = useToast();
  const client = useQueryClient();
  const matches = deleteNameProblem(typed, project.name) === null;
  async function remove() {
    const problem = deleteNameProblem(typed, project.name);
    if (problem) return setError(problem);
    setBusy(true);
    try {
      await apiFetch(`/api/v1/projects/${encodeURIComponent(project.id)}`, { method: 'DELETE', body: JSON.stringify({ hard: true, confirmName: typed.trim() }) });
      client.removeQueries({ predicate: (q) => q.queryKey.includes(project.id) });
      await invalidatePrefix('projects');
      onOpenChange(false);
      onDeleted();
    } catch (e) {
      toast({ title: 'Could not delete work order', description: errorText(e, ''), variant: 'destructive' });
    } finally {
      setBusy(false);
    }
  }
  const wo = project.workOrder?.workOrderNumber;
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Delete work order permanently?</DialogTitle>
          <DialogDescription>
            This will hard delete <strong>{project.name}</strong>{wo ? ` (${wo})` : ''} and all related data:
          </DialogDescription>
        </DialogHeader>
        <ul className="list-disc pl-5 text-sm">
          <li>All expenses and payments</li>
          <li>Vendor records linked to this work order</li>
          <li>Uploaded documents and work order files</li>
          <li>Partner access and invites</li>
        </ul>
        <p className="text-sm font-medium text-destructive">This action cannot be undone.</p>
        <Label htmlFor="delete-confirm-name">Type the work order name to confirm</Label>
        <Input id="delete-confirm-name" value={typed} onChange={(e) => { setTyped(e.target.value); setError(null); }} />
        {error ? <p className="text-sm text-destructive">{error}</p> : null}
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>Cancel</Button>
          <Button variant="destructive" onClick={() => void remove()} disabled={!matches || busy}>Delete permanently</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
