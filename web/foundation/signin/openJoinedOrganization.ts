/**
 * After joining an organisation (join code, invitation link or e-mailed invitation): it becomes the
 * active one, the cloud and the cookie session hear of it, the session is read again and the
 * user's first page of it opens.
 */
import { getActiveOrganizationId, setActiveOrganizationId } from '../api/activeOrganization';
import { clearOrgClientState } from '../session/displayCache';
import { useAuthStore } from '../session/authStore';
import { resolvePostAuthRedirectPath } from '../session/postAuthRedirect';
import { inNativeShell } from '../session/sessionRuntime';
import { refreshWebSession } from '../session/webSessionClient';
import { DEFAULT_APP_ROUTE, navigateBundledShellRoute } from '../shell/navigation';
import { sendPageRequest } from './pageRequest';

/** Tells the cloud which organisation is active; a failure changes nothing here. */
export async function switchOrganization(organizationId: string): Promise<void> {
  try {
    await sendPageRequest('/api/v1/organizations/switch', { method: 'POST', body: { organizationId } });
  } catch {
    // The next session read asks for the stored organisation anyway.
  }
}

export async function openJoinedOrganization(
  organizationId: string,
  landingPath: string | null | undefined,
  replace: (path: string) => void,
): Promise<void> {
  // Nothing of the organisation the user worked in before (its branch, its display cache) carries over.
  if (getActiveOrganizationId() !== organizationId) clearOrgClientState();
  setActiveOrganizationId(organizationId);
  await switchOrganization(organizationId);
  if (!inNativeShell()) await refreshWebSession().catch(() => undefined);
  await useAuthStore.getState().bootstrap();
  const target = resolvePostAuthRedirectPath(landingPath || DEFAULT_APP_ROUTE);
  if (!navigateBundledShellRoute(target)) replace(target);
}
