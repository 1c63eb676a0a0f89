'use client';

/**
 * The owner's team page: invitations by e-mail or by a link to share, and the member list with,
 * in a shop with branches, the branch each member's stock work is held to.
 */
import { useState } from 'react';
import {
  Badge,
  Button,
  FormFeedback,
  Input,
  Label,
  PageLoader,
  apiFetch,
  formatEmailInput,
  getBusinessTypeConfig,
  isShopVertical,
  normalizeEmail,
  normalizeShopBranches,
  useAuthStore,
  useFetch,
  useFormFeedback,
  validateEmail,
  type ShopBranch,
} from '@/foundation';
import { SettingsPageHeader, SettingsScrollPanel, settingsCardClass } from '../settings/SettingsBlocks';
import {
  DEFAULT_INVITE_ROLE,
  INVITABLE_ROLES,
  TEAM_TEXTS,
  branchesReadKey,
  inviteRoleLabel,
  memberLinkPath,
  memberRoleLine,
  membersPath,
  membersReadKey,
  partnerProjectsLine,
  readTeamMembers,
  whatsappInviteUrl,
  type InvitableRole,
  type TeamMember,
} from './teamMembersModel';

const INVITE_PLACEHOLDER = 'partner@example.com';

function InviteCard({ orgId, onInvited }: { orgId: string; onInvited: () => void }) {
  const [role, setRole] = useState<InvitableRole>(DEFAULT_INVITE_ROLE);
  const [email, setEmail] = useState('');
  const [link, setLink] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState<string | null>(null);
  const feedback = useFormFeedback();

  const send = async () => {
    setDone(null);
    const problem = validateEmail(email);
    if (problem) {
      feedback.showWarning(problem);
      return;
    }
    feedback.clear();
    setBusy(true);
    try {
      await apiFetch(membersPath(orgId), { method: 'POST', body: JSON.stringify({ email: normalizeEmail(email), role }) });
      setEmail('');
      setDone(TEAM_TEXTS.sent);
      onInvited();
    } catch (error) {
      feedback.applyError(error, TEAM_TEXTS.sendFailed);
    } finally {
      setBusy(false);
    }
  };

  const makeLink = async () => {
    setDone(null);
    feedback.clear();
    setBusy(true);
    try {
      const answer = await apiFetch<{ url?: unknown }>(memberLinkPath(orgId), { method: 'POST', body: JSON.stringify({ role }) });
      if (typeof answer?.url !== 'string' || answer.url === '') throw new Error(TEAM_TEXTS.linkFailed);
      setLink(answer.url);
    } catch (error) {
      feedback.applyError(error, TEAM_TEXTS.linkFailed);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className={settingsCardClass} aria-label={TEAM_TEXTS.inviteCard}>
      <h3 className="mb-3 text-base font-semibold">{TEAM_TEXTS.inviteCard}</h3>
      <div className="grid gap-3 sm:grid-cols-[12rem_1fr]">
        <div className="space-y-1">
          <Label htmlFor="invite-role">{TEAM_TEXTS.role}</Label>
          <select
            id="invite-role"
            className="h-9 w-full rounded-md border bg-background px-2 text-sm"
            value={role}
            onChange={(event) => setRole(event.target.value as InvitableRole)}
          >
            {INVITABLE_ROLES.map((value) => (
              <option key={value} value={value}>
                {inviteRoleLabel(value)}
              </option>
            ))}
          </select>
        </div>
        <div className="space-y-1">
          <Label htmlFor="invite-email">{TEAM_TEXTS.email}</Label>
          <Input
            id="invite-email"
            type="email"
            placeholder={INVITE_PLACEHOLDER}
            value={email}
            onChange={(event) => setEmail(formatEmailInput(event.target.value))}
            onKeyDown={(event) => {
              if (event.key === 'Enter') void send();
            }}
          />
        </div>
      </div>
      <div className="mt-3 flex flex-wrap gap-2">
        <Button type="button" disabled={busy} onClick={() => void send()}>
          {TEAM_TEXTS.send}
        </Button>
        <Button type="button" variant="outline" disabled={busy} onClick={() => void makeLink()}>
          {TEAM_TEXTS.getLink}
        </Button>
        <Button
          type="button"
          variant="outline"
          disabled={!link}
          onClick={() => {
            if (link) window.open(whatsappInviteUrl(link), '_blank', 'noopener,noreferrer');
          }}
        >
          {TEAM_TEXTS.whatsapp}
        </Button>
      </div>
      {link ? (
        <div className="mt-3 space-y-1 rounded-md bg-muted p-2 text-sm">
          <p className="break-all font-mono text-xs" data-testid="invite-link">
            {link}
          </p>
          <p className="text-muted-foreground">{TEAM_TEXTS.linkHint}</p>
        </div>
      ) : null}
      <div className="mt-3 space-y-2">
        <FormFeedback warning={feedback.warning} error={feedback.error} />
        {done ? (
          <p role="status" className="text-sm text-emerald-700 dark:text-emerald-400">
            {done}
          </p>
        ) : null}
      </div>
    </section>
  );
}

interface MemberRowProps {
  member: TeamMember;
  businessType: string | null;
  branches: ShopBranch[];
  busy: boolean;
  onInventory(member: TeamMember, branchId: string | null): void;
  onReports(member: TeamMember, on: boolean): void;
}

function MemberRow({ member, businessType, branches, busy, onInventory, onReports }: MemberRowProps) {
  const branchControls = isShopVertical(businessType) && branches.length > 0;
  const selected = member.inventoryBranchScope === 'SINGLE' && member.inventoryBranchId ? member.inventoryBranchId : '';
  return (
    <li className="flex flex-wrap items-start gap-3 border-b py-3 last:border-b-0" data-testid={`member-${member.user.email}`}>
      <div className="min-w-0 flex-1 space-y-0.5">
        <p className="font-medium">{member.user.name || member.user.email}</p>
        <p className="truncate text-sm text-muted-foreground">{member.user.email}</p>
        <p className="text-sm">{memberRoleLine(member.role)}</p>
        <p className="text-xs text-muted-foreground">{partnerProjectsLine(businessType, member)}</p>
        {branchControls ? (
          <div className="flex flex-wrap items-center gap-2 pt-2 text-sm">
            <label htmlFor={`inventory-${member.userId}`}>{TEAM_TEXTS.inventory}</label>
            <select
              id={`inventory-${member.userId}`}
              aria-label={`${TEAM_TEXTS.inventory} ${member.user.name}`}
              className="h-8 rounded-md border bg-background px-2 text-sm"
              disabled={busy}
              value={selected}
              onChange={(event) => onInventory(member, event.target.value === '' ? null : event.target.value)}
            >
              <option value="">{TEAM_TEXTS.allBranches}</option>
              {branches.map((branch) => (
                <option key={branch.id} value={branch.id}>
                  {`Only ${branch.name || branch.code}`}
                </option>
              ))}
            </select>
          </div>
        ) : null}
        {branchControls && member.role === 'ACCOUNTANT' ? (
          <label className="flex items-center gap-2 pt-1 text-sm">
            <input
              type="checkbox"
              checked={member.canViewAllBranches}
              disabled={busy}
              onChange={(event) => onReports(member, event.target.checked)}
            />
            {TEAM_TEXTS.allBranchesReports}
          </label>
        ) : null}
      </div>
      <Badge variant="secondary">{member.role}</Badge>
    </li>
  );
}

export function TeamMembersPage() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const shop = isShopVertical(businessType);
  const members = useFetch(membersReadKey(orgId), (signal) => apiFetch<unknown>(membersPath(orgId), { signal }).then(readTeamMembers), {
    enabled: orgId !== '',
  });
  const branches = useFetch(
    branchesReadKey(orgId),
    (signal) => apiFetch<{ branches?: unknown }>('/api/v1/shop/branches', { signal }).then((a) => normalizeShopBranches(a?.branches)),
    { enabled: orgId !== '' && shop },
  );
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState<string | null>(null);
  const feedback = useFormFeedback();

  const change = async (member: TeamMember, body: Record<string, unknown>, success: string, failure: string) => {
    setDone(null);
    feedback.clear();
    setBusy(true);
    try {
      await apiFetch(membersPath(orgId), { method: 'PATCH', body: JSON.stringify({ userId: member.userId, ...body }) });
      setDone(success);
      await members.refetch();
    } catch (error) {
      feedback.applyError(error, failure);
    } finally {
      setBusy(false);
    }
  };

  const header = <SettingsPageHeader title={TEAM_TEXTS.header} description={getBusinessTypeConfig(businessType).teamHint} />;
  if (members.loading && !members.data) {
    return (
      <div>
        {header}
        <PageLoader label={TEAM_TEXTS.loading} />
      </div>
    );
  }
  const list = members.data ?? [];
  return (
    <div className="space-y-4">
      {header}
      <InviteCard orgId={orgId} onInvited={() => void members.refetch()} />
      <section className={settingsCardClass} aria-label={TEAM_TEXTS.membersCard}>
        <h3 className="mb-2 text-base font-semibold">{TEAM_TEXTS.membersCard}</h3>
        {members.error ? <FormFeedback error={members.error} /> : null}
        <SettingsScrollPanel>
          {list.length === 0 && !members.error ? <p className="text-sm text-muted-foreground">{TEAM_TEXTS.noMembers}</p> : null}
          <ul>
            {list.map((member) => (
              <MemberRow
                key={member.id}
                member={member}
                businessType={businessType}
                branches={branches.data ?? []}
                busy={busy}
                onInventory={(m, branchId) =>
                  void change(
                    m,
                    branchId ? { inventoryBranchScope: 'SINGLE', inventoryBranchId: branchId } : { inventoryBranchScope: 'ALL' },
                    TEAM_TEXTS.inventoryUpdated,
                    TEAM_TEXTS.inventoryFailed,
                  )
                }
                onReports={(m, on) => void change(m, { canViewAllBranches: on }, TEAM_TEXTS.reportsUpdated, TEAM_TEXTS.reportsFailed)}
              />
            ))}
          </ul>
        </SettingsScrollPanel>
        <div className="mt-2 space-y-2">
          <FormFeedback warning={feedback.warning} error={feedback.error} />
          {done ? (
            <p role="status" className="text-sm text-emerald-700 dark:text-emerald-400">
              {done}
            </p>
          ) : null}
        </div>
      </section>
    </div>
  );
}
