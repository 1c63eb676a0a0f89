/**
 * The team page's words and addresses: who can be invited, the line about a member's projects in
 * the business type's words, and the invitation link's WhatsApp share.
 */
import { ORG_ROLE_LABELS, PRODUCT_NAME, getBusinessTypeConfig, type OrgRole } from '@/foundation';

export const INVITABLE_ROLES = ['PARTNER', 'ACCOUNTANT', 'VIEWER', 'CASHIER'] as const satisfies readonly OrgRole[];
export type InvitableRole = (typeof INVITABLE_ROLES)[number];
export const DEFAULT_INVITE_ROLE: InvitableRole = 'PARTNER';

export const TEAM_TEXTS = {
  loading: 'Loading members...',
  header: 'Team members',
  inviteCard: 'Invite team member',
  role: 'Role',
  email: 'Email',
  send: 'Send invite',
  sent: 'Invitation email sent!',
  sendFailed: 'Failed to send invite',
  getLink: 'Get link',
  linkHint: 'Share this link with your partner',
  linkFailed: 'Failed to create invite link',
  whatsapp: 'WhatsApp',
  membersCard: 'Members',
  noMembers: 'No members yet.',
  inventory: 'Inventory:',
  allBranches: 'All branches',
  inventoryUpdated: 'Inventory access updated',
  inventoryFailed: 'Could not update inventory access',
  allBranchesReports: 'Can view all branches in reports',
  reportsUpdated: 'All-branches access updated',
  reportsFailed: 'Could not update all-branches access',
  loadFailed: 'Could not load members',
} as const;

export const WHATSAPP_INVITE_TEXT = `Join my organization on ${PRODUCT_NAME}: `;

export interface TeamMember {
  id: string;
  userId: string;
  user: { name: string; email: string };
  role: string;
  partnerProjectCount: number;
  partnerProjects: { name: string }[];
  inventoryBranchScope: 'ALL' | 'SINGLE';
  inventoryBranchId: string | null;
  canViewAllBranches: boolean;
}

export const membersPath = (orgId: string) => `/api/v1/organizations/${encodeURIComponent(orgId)}/members`;
export const memberLinkPath = (orgId: string) => `${membersPath(orgId)}/link`;
export const membersReadKey = (orgId: string) => `org:${orgId}:members`;
export const branchesReadKey = (orgId: string) => `org:${orgId}:branches`;

export function inviteRoleLabel(role: InvitableRole): string {
  return role === 'CASHIER' ? `${ORG_ROLE_LABELS.CASHIER} — counter sales only` : ORG_ROLE_LABELS[role];
}

/** "Role: Accountant": the role in lower case with a capital first letter. */
export function memberRoleLine(role: string): string {
  const lower = role.toLowerCase();
  return `Role: ${lower.charAt(0).toUpperCase()}${lower.slice(1)}`;
}

/** The member's projects in the business type's words ("Partner on 2 work orders: A, B"). */
export function partnerProjectsLine(businessType: string | null | undefined, member: Pick<TeamMember, 'partnerProjectCount' | 'partnerProjects'>): string {
  const words = getBusinessTypeConfig(businessType);
  const count = member.partnerProjectCount;
  if (count <= 0) return `Not a ${words.partnerLabel.toLowerCase()} on any ${words.workItemSingularLower}`;
  if (count === 1) return `${words.partnerLabel} on 1 ${words.workItemSingularLower}: ${member.partnerProjects[0]?.name || '—'}`;
  const names = member.partnerProjects.map((project) => project.name).join(', ');
  return `${words.partnerLabel} on ${count} ${words.workItemPlural.toLowerCase()}: ${names}`;
}

export function whatsappInviteUrl(link: string): string {
  return `https://wa.me/?text=${encodeURIComponent(WHATSAPP_INVITE_TEXT + link)}`;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The member list as the cloud answers it, each member's missing fields defaulted. */
export function readTeamMembers(value: unknown): TeamMember[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item): TeamMember[] => {
    if (typeof item !== 'object' || item === null) return [];
    const entry = item as Record<string, unknown>;
    const user = (typeof entry.user === 'object' && entry.user !== null ? entry.user : {}) as Record<string, unknown>;
    const projects = Array.isArray(entry.partnerProjects)
      ? entry.partnerProjects.map((p) => ({ name: text((p as { name?: unknown } | null)?.name) }))
      : [];
    const branchId = text(entry.inventoryBranchId);
    return [
      {
        id: text(entry.id) || text(entry.userId),
        userId: text(entry.userId),
        user: { name: text(user.name), email: text(user.email) },
        role: text(entry.role),
        partnerProjectCount: typeof entry.partnerProjectCount === 'number' ? entry.partnerProjectCount : projects.length,
        partnerProjects: projects,
        inventoryBranchScope: entry.inventoryBranchScope === 'SINGLE' && branchId !== '' ? 'SINGLE' : 'ALL',
        inventoryBranchId: branchId === '' ? null : branchId,
        canViewAllBranches: entry.canViewAllBranches === true,
      },
    ];
  });
}
