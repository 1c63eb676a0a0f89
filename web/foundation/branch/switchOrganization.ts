/**
 * Moving to another organisation: the cloud switches the session, then nothing of the old
 * organisation stays behind in this page (branch, display cache, cached queries) before the new
 * one's first page opens.
 */
import type { QueryClient } from '@tanstack/react-query';
import { setActiveOrganizationId } from '../api/activeOrganization';
import { apiFetch } from '../api/apiFetch';
import { useAuthStore } from '../session/authStore';
import { clearOrgClientState } from '../session/displayCache';
import { safeSameOriginPath } from '../session/safeCallbackPath';
import { DEFAULT_BUSINESS_TYPE, DEFAULT_TIMEZONE, readOrganizationList, type OrganizationListEntry } from '../session/sessionTypes';
import type { StaffAccess } from '../session/staffAccess';
import { useWebSessionStore } from '../session/webSessionClient';
import { DEFAULT_APP_ROUTE, navigateBundledShellRoute } from '../shell/navigation';

export const ORGANIZATION_SWITCH_PATH = '/api/v1/organizations/switch';

export interface SwitchOrganizationContext {
  queryClient: QueryClient;
  /** The page the user is on (sent to the cloud, which decides where to land). */
  returnTo: string;
  /** The page router, for when the shell does not open the page itself. */
  navigate?: (href: string) => void;
}

/** The organisation of the cloud's answer when it is the one asked for, else the chosen entry. */
function switchedOrganization(answer: unknown, chosen: OrganizationListEntry): OrganizationListEntry {
  const organization = (answer as { organization?: unknown } | null)?.organization;
  const [entry] = readOrganizationList({ organizations: [organization] }).organizations;
  return entry && entry.id === chosen.id ? entry : chosen;
}

/**
 * Switches to the organisation; false when the cloud refused or could not be reached, in which
 * case nothing on this page changed.
 */
export async function switchOrganization(chosen: OrganizationListEntry, context: SwitchOrganizationContext): Promise<boolean> {
  let answer: unknown;
  try {
    answer = await apiFetch(ORGANIZATION_SWITCH_PATH, {
      method: 'POST',
      body: JSON.stringify({ organizationId: chosen.id, returnTo: context.returnTo }),
    });
  } catch {
    return false;
  }
  const org = switchedOrganization(answer, chosen);

  useWebSessionStore.setState({ activeOrganizationId: org.id });
  setActiveOrganizationId(org.id);
  clearOrgClientState();
  useAuthStore
    .getState()
    .setActiveOrg(
      org.id,
      org.name,
      org.role,
      org.businessType ?? DEFAULT_BUSINESS_TYPE,
      org.shopSector,
      org.enableStaff ?? false,
      org.enabledModules ?? {},
      org.timezone ?? DEFAULT_TIMEZONE,
      org.linkedStaff?.id ?? null,
      org.linkedStaff?.name ?? null,
      org.orgSettings,
      (org.linkedStaff?.access as Partial<StaffAccess> | null | undefined) ?? null,
    );
  context.queryClient.removeQueries({ queryKey: ['org'] });

  // The landing page comes from the cloud: only a path of this application is followed.
  const redirectTo = safeSameOriginPath((answer as { redirectTo?: unknown } | null)?.redirectTo) ?? DEFAULT_APP_ROUTE;
  if (!navigateBundledShellRoute(redirectTo)) context.navigate?.(redirectTo);
  return true;
}
