import type { StaffAccess } from './staffAccess';

/** The organisation a membership names, as "/api/v1/auth/me" delivers it. */
export interface MembershipOrganization {
  name?: string | null;
  businessType?: string | null;
  shopSector?: string | null;
  enableStaff?: boolean | null;
  enabledModules?: Record<string, unknown> | null;
  orgSettings?: unknown;
  timezone?: string | null;
}

export interface OrganizationMembership {
  organizationId: string;
  role: string | null;
  organization: MembershipOrganization | null;
}

/** The signed-in user ("/api/v1/auth/me"). */
export interface SessionUser {
  id: string;
  name: string | null;
  email: string | null;
  phone: string | null;
  isPlatformAdmin: boolean;
  organizationMembers: OrganizationMembership[];
}

export interface LinkedStaff {
  id: string | null;
  name: string | null;
  access: unknown;
}

/** One entry of "/api/v1/organizations/list". */
export interface OrganizationListEntry {
  id: string;
  name: string | null;
  role: string | null;
  businessType: string | null;
  shopSector: string | null;
  enableStaff: boolean | null;
  enabledModules: Record<string, unknown> | null;
  orgSettings: unknown;
  timezone: string | null;
  linkedStaff: LinkedStaff | null;
}

export interface OrganizationList {
  /** The server's choice. */
  activeOrganizationId: string | null;
  organizations: OrganizationListEntry[];
}

export type AuthStatus = 'idle' | 'loading' | 'authenticating' | 'authenticated' | 'unauthenticated' | 'error';

/** The session store's data (its actions live beside it). */
export interface AuthSessionState {
  user: SessionUser | null;
  activeOrganizationId: string | null;
  activeOrganizationName: string | null;
  activeBusinessType: string | null;
  activeShopSector: string | null;
  activeOrgSettings: unknown;
  timezone: string;
  enableStaff: boolean;
  enabledModules: Record<string, unknown>;
  role: string | null;
  linkedStaffId: string | null;
  linkedStaffName: string | null;
  linkedStaffAccess: StaffAccess;
  linkedStaffCanViewAttendance: boolean;
  isPlatformAdmin: boolean;
  /** The cloud confirmed the session during this page's life. */
  sessionVerified: boolean;
  status: AuthStatus;
  error: string | null;
  /** A first `bootstrap` finished. */
  initialized: boolean;
}

export const DEFAULT_TIMEZONE = 'Asia/Kolkata';
export const DEFAULT_BUSINESS_TYPE = 'CONTRACTOR';

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function plainObject(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

function flag(value: unknown): boolean | null {
  return typeof value === 'boolean' ? value : null;
}

function readMembershipOrganization(value: unknown): MembershipOrganization | null {
  const org = plainObject(value);
  if (!org) return null;
  return {
    name: text(org.name),
    businessType: text(org.businessType),
    shopSector: text(org.shopSector),
    enableStaff: flag(org.enableStaff),
    enabledModules: plainObject(org.enabledModules),
    orgSettings: org.orgSettings ?? null,
    timezone: text(org.timezone),
  };
}

function readMembership(value: unknown): OrganizationMembership | null {
  const member = plainObject(value);
  const organizationId = text(member?.organizationId);
  if (!member || !organizationId) return null;
  return { organizationId, role: text(member.role), organization: readMembershipOrganization(member.organization) };
}

/** The user of an answer, or null when it names none (no identifier). */
export function readSessionUser(value: unknown): SessionUser | null {
  const user = plainObject(value);
  const id = text(user?.id);
  if (!user || !id) return null;
  const members = Array.isArray(user.organizationMembers) ? user.organizationMembers : [];
  return {
    id,
    name: text(user.name),
    email: text(user.email),
    phone: text(user.phone),
    isPlatformAdmin: user.isPlatformAdmin === true,
    organizationMembers: members.map(readMembership).filter((m): m is OrganizationMembership => m !== null),
  };
}

function readLinkedStaff(value: unknown): LinkedStaff | null {
  const staff = plainObject(value);
  if (!staff) return null;
  return { id: text(staff.id), name: text(staff.name), access: staff.access ?? null };
}

function readListEntry(value: unknown): OrganizationListEntry | null {
  const entry = plainObject(value);
  const id = text(entry?.id);
  if (!entry || !id) return null;
  return {
    id,
    name: text(entry.name),
    role: text(entry.role),
    businessType: text(entry.businessType),
    shopSector: text(entry.shopSector),
    enableStaff: flag(entry.enableStaff),
    enabledModules: plainObject(entry.enabledModules),
    orgSettings: entry.orgSettings ?? null,
    timezone: text(entry.timezone),
    linkedStaff: readLinkedStaff(entry.linkedStaff),
  };
}

export function readOrganizationList(value: unknown): OrganizationList {
  const list = plainObject(value);
  const organizations = Array.isArray(list?.organizations) ? list.organizations : [];
  return {
    activeOrganizationId: text(list?.activeOrganizationId) || null,
    organizations: organizations.map(readListEntry).filter((e): e is OrganizationListEntry => e !== null),
  };
}

/** The list as the memberships of "/api/v1/auth/me" give it, the first membership as the server's choice. */
export function organizationListFromMemberships(user: SessionUser): OrganizationList {
  return {
    activeOrganizationId: user.organizationMembers[0]?.organizationId ?? null,
    organizations: user.organizationMembers.map((member) => ({
      id: member.organizationId,
      name: member.organization?.name ?? null,
      role: member.role,
      businessType: member.organization?.businessType ?? null,
      shopSector: member.organization?.shopSector ?? null,
      enableStaff: member.organization?.enableStaff ?? null,
      enabledModules: member.organization?.enabledModules ?? null,
      orgSettings: member.organization?.orgSettings ?? null,
      timezone: member.organization?.timezone ?? null,
      linkedStaff: null,
    })),
  };
}
