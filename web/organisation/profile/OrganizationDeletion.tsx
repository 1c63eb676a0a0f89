'use client';

import type { QueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  FormFeedback,
  apiFetch,
  cn,
  readOrganizationList,
  switchOrganization,
  useAuthStore,
  useFormFeedback,
  useToast,
  useWebSessionStore,
} from '@/foundation';
import { settingsCardClass } from '../settings/SettingsBlocks';

export interface DeletionState {
  canDelete: boolean;
  canCancel: boolean;
  scheduledAt: string | null;
}

/** A deletion time as the notices show it (en-IN, medium date, short time). */
export function formatDeletionTime(iso: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return iso;
  return new Intl.DateTimeFormat('en-IN', { dateStyle: 'medium', timeStyle: 'short' }).format(date);
}

export function scheduledDeletionMessage(name: string, iso: string): string {
  return `${name} is scheduled for deletion on ${formatDeletionTime(iso)}. Switch back to that organization and open Settings → Organization to cancel within 24 hours.`;
}

export function DeletionNotice({ orgId, deletion, onCancelled }: { orgId: string; deletion: DeletionState; onCancelled(): Promise<void> }) {
  const feedback = useFormFeedback();
  const { toast } = useToast();
  const [busy, setBusy] = useState(false);
  if (!deletion.scheduledAt) return null;
  const cancel = async () => {
    setBusy(true);
    try {
      await apiFetch(`/api/v1/organizations/${encodeURIComponent(orgId)}/deletion/cancel`, { method: 'POST' });
      toast({ title: 'Organization deletion cancelled. Your data is safe.' });
      await onCancelled();
    } catch (error) {
      feedback.applyError(error, 'Failed to cancel scheduled deletion');
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className={cn(settingsCardClass, 'space-y-2 border border-destructive/40 bg-destructive/5')} role="alert">
      <p className="font-semibold text-destructive">Deletion scheduled</p>
      <p className="text-sm">
        {`All data for this organization will be permanently removed on ${formatDeletionTime(deletion.scheduledAt)} (about 24 hours after you requested deletion). If this was a mistake, cancel below before that time.`}
      </p>
      <p className="text-sm text-muted-foreground">
        To recover later: open the org switcher, select this organization, go to Settings → Organization, and choose Cancel deletion.
      </p>
      {deletion.canCancel ? (
        <Button type="button" variant="outline" disabled={busy} onClick={() => void cancel()}>
          {busy ? 'Cancelling…' : 'Cancel deletion'}
        </Button>
      ) : null}
      <FormFeedback warning={feedback.warning} error={feedback.error} />
    </div>
  );
}

interface DeleteAnswer {
  nextOrganizationId?: string;
  scheduledOrganizationName?: string;
  scheduledDeletionAt?: string;
}

export function DeletionEntry({
  orgId,
  name,
  deletion,
  queryClient,
  onDone,
}: {
  orgId: string;
  name: string;
  deletion: DeletionState;
  queryClient: QueryClient;
  onDone(message: string): void;
}) {
  const feedback = useFormFeedback();
  const [open, setOpen] = useState(false);
  const [dialog, setDialog] = useState(false);
  const [busy, setBusy] = useState(false);
  if (!deletion.canDelete || deletion.scheduledAt) return null;

  const schedule = async () => {
    setBusy(true);
    try {
      const answer = await apiFetch<DeleteAnswer>(`/api/v1/organizations/${encodeURIComponent(orgId)}`, { method: 'DELETE' });
      const nextId = answer.nextOrganizationId ?? '';
      const list = readOrganizationList(await apiFetch<unknown>('/api/v1/organizations/list'));
      const next = list.organizations.find((o) => o.id === nextId);
      const switched = next ? await switchOrganization(next, { queryClient, returnTo: '/dashboard' }) : false;
      if (!switched) throw new Error('Could not switch active organization after delete');
      useWebSessionStore.setState({ activeOrganizationId: nextId });
      await useAuthStore.getState().bootstrap();
      setDialog(false);
      onDone(scheduledDeletionMessage(answer.scheduledOrganizationName ?? name, answer.scheduledDeletionAt ?? ''));
    } catch (error) {
      feedback.applyError(error, 'Failed to schedule organization deletion');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className={cn(settingsCardClass, 'space-y-2', open && 'border border-destructive/40')}>
      {open ? (
        <>
          <p className="font-semibold text-destructive">Delete organization</p>
          <p className="text-sm font-medium">Delete this organization</p>
          <p className="text-sm text-muted-foreground">
            Schedules permanent deletion in 24 hours so you can cancel if it was a mistake. Your primary organization cannot be deleted.
          </p>
          <div className="flex gap-2">
            <Button type="button" variant="outline" size="sm" onClick={() => setOpen(false)}>
              Go back
            </Button>
            <Button type="button" variant="destructive" size="sm" onClick={() => setDialog(true)}>
              Delete this organization
            </Button>
          </div>
        </>
      ) : (
        <div className="flex items-center justify-between gap-3">
          <div>
            <p className="text-sm font-semibold">Advanced</p>
            <p className="text-xs text-muted-foreground">Permanent removal is hidden until you continue.</p>
          </div>
          <Button type="button" variant="ghost" size="sm" onClick={() => setOpen(true)}>
            Delete…
          </Button>
        </div>
      )}
      <FormFeedback warning={feedback.warning} error={feedback.error} />
      <Dialog open={dialog} onOpenChange={setDialog}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>{`Delete ${name}?`}</DialogTitle>
            <DialogDescription>
              Your organization and all its data (projects, expenses, sales, staff, and files) will be scheduled for permanent deletion in 24 hours.
            </DialogDescription>
          </DialogHeader>
          <p className="text-sm text-muted-foreground">
            If you change your mind, switch back to this organization, open Settings → Organization, and tap Cancel deletion before the deadline.
          </p>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => setDialog(false)}>
              Cancel
            </Button>
            <Button type="button" variant="destructive" disabled={busy} onClick={() => void schedule()}>
              {busy ? 'Scheduling…' : 'Schedule deletion'}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}
