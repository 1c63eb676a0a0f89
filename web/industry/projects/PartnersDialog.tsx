'use client';

import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { FIELD_LIMITS, formatEmailInput, validateEmail } from '@/foundation/fields';
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input } from '@/foundation/ui';
import { useOrgId } from './useProjects';

interface PartnerEntry { id: string; user: { name: string | null; email: string | null } }
interface PartnerList { members: PartnerEntry[]; pendingRequests: PartnerEntry[]; canApprove: boolean; canInvite: boolean }

export const PARTNER_SHARE_TEXT = 'Join my work order on Kalvendrix (link expires in 24h): ';

/** WhatsApp's click-to-chat share address with the invitation text filled in. */
export function whatsappShareUrl(link: string): string {
  return `https://wa.me/?text=${encodeURIComponent(PARTNER_SHARE_TEXT + link)}`;
}

/** Requests waiting for the user's approval: the number the Partners button carries. */
export function usePendingPartnerCount(projectId: string): number {
  const orgId = useOrgId();
  const list = useQuery({
    queryKey: queryKeys.projectPartners(orgId, projectId),
    queryFn: ({ signal }) => apiFetch<PartnerList>(`/api/v1/projects/${encodeURIComponent(projectId)}/partners`, { signal }),
    enabled: orgId !== '' && projectId !== '' && projectId !== '_',
  });
  return list.data?.canApprove ? list.data.pendingRequests.length : 0;
}

export function PartnersDialog({ projectId, open, onClose }: { projectId: string; open: boolean; onClose: () => void }) {
  const orgId = useOrgId();
  const base = `/api/v1/projects/${encodeURIComponent(projectId)}/partners`;
  const list = useQuery({
    queryKey: queryKeys.projectPartners(orgId, projectId),
    queryFn: ({ signal }) => apiFetch<PartnerList>(base, { signal }),
    enabled: open && orgId !== '',
  });
  const [email, setEmail] = useState('');
  const [note, setNote] = useState<string | null>(null);
  const [link, setLink] = useState<string | null>(null);
  async function send(body: unknown, ok: string, failure: string): Promise<unknown> {
    try {
      const answer = await apiFetch<unknown>(base, { method: 'POST', body: JSON.stringify(body) });
      setNote(ok);
      await list.refetch();
      return answer;
    } catch {
      setNote(failure);
      return null;
    }
  }
  async function decide(id: string, action: 'approve' | 'reject') {
    try {
      await apiFetch(`${base}/requests/${encodeURIComponent(id)}`, { method: 'POST', body: JSON.stringify({ action }) });
      setNote(action === 'approve' ? 'Partner approved.' : 'Partner request declined.');
    } catch {
      setNote('Could not update request');
    }
    await list.refetch();
  }
  const d = list.data;
  return (
    <Dialog open={open} onOpenChange={(o) => { if (!o) onClose(); }}>
      <DialogContent className="max-h-[90vh] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Work Order Partners</DialogTitle>
          <DialogDescription>Partners can access only this work order — not your whole organization.</DialogDescription>
        </DialogHeader>
        <div className="rounded-md bg-muted p-3 text-sm">
          <p className="font-medium">Secure invite flow</p>
          <ol className="list-decimal pl-5">
            <li>You share a link (WhatsApp/email) or send an email invite.</li>
            <li>The partner opens the link, signs in and clicks &quot;Request to Join&quot;.</li>
            <li>They are not added automatically — you must approve them.</li>
            <li>Only after approval can they see expenses and data for this work order.</li>
          </ol>
        </div>
        {note ? <p className="text-sm" role="status">{note}</p> : null}
        {d?.canApprove ? (
          <section className="space-y-2">
            <h3 className="font-semibold">Pending Approval</h3>
            <p className="text-sm text-muted-foreground">Review partner requests before they get access.</p>
            {d.pendingRequests.length === 0 ? (
              <p className="text-sm text-muted-foreground">No pending requests.{d.canInvite ? ' Share an invite link to add partners.' : ''}</p>
            ) : (
              d.pendingRequests.map((r) => (
                <div key={r.id} className="flex items-center justify-between gap-2 text-sm">
                  <span>{r.user.name} · {r.user.email}</span>
                  <span className="flex gap-2">
                    <Button size="sm" onClick={() => void decide(r.id, 'approve')}>Approve</Button>
                    <Button size="sm" variant="outline" onClick={() => void decide(r.id, 'reject')}>Decline</Button>
                  </span>
                </div>
              ))
            )}
          </section>
        ) : null}
        {d?.canInvite ? (
          <section className="space-y-2">
            <h3 className="font-semibold">Invite Partners</h3>
            <p className="text-sm text-muted-foreground">Only you (work order owner) can invite. Links expire in 24 hours.</p>
            <div className="flex gap-2">
              <Input type="email" placeholder="partner@example.com" maxLength={FIELD_LIMITS.EMAIL_MAX} value={email} onChange={(e) => setEmail(formatEmailInput(e.target.value))} />
              <Button
                variant="outline"
                onClick={() => {
                  const problem = validateEmail(email);
                  if (problem) return setNote(problem);
                  void send({ email: email.trim() }, 'Invite sent. Link expires in 24 hours.', 'Failed to send invite');
                }}
              >
                Invite by email
              </Button>
            </div>
            <div className="flex flex-wrap gap-2">
              <Button variant="outline" onClick={() => void send({ action: 'link' }, 'Share this link — it expires in 24 hours.', 'Failed to create link').then((a) => {
                const url = (a as { url?: unknown } | null)?.url;
                if (typeof url === 'string') setLink(url);
              })}>Get share link</Button>
              <Button variant="outline" disabled={!link} onClick={() => { if (link) window.open(whatsappShareUrl(link), '_blank', 'noopener'); }}>WhatsApp</Button>
            </div>
            {link ? <Input readOnly value={link} aria-label="Share link" /> : null}
          </section>
        ) : null}
        <section className="space-y-1">
          <h3 className="font-semibold">Partners on this work order</h3>
          {d && d.members.length === 0 ? <p className="text-sm text-muted-foreground">No partners on this work order yet.</p> : null}
          {d?.members.map((m) => <p key={m.id} className="text-sm">{m.user.name} · <span className="text-muted-foreground">{m.user.email}</span></p>)}
          {d && !d.canInvite ? <p className="text-sm text-muted-foreground">View only — only the work order owner can invite new partners.</p> : null}
        </section>
      </DialogContent>
    </Dialog>
  );
}
