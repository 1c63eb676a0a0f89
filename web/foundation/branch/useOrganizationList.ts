'use client';

import { useEffect, useMemo, useState } from 'react';
import { apiFetch } from '../api/apiFetch';
import { useAuthStore } from '../session/authStore';
import { organizationListFromMemberships, readOrganizationList, type OrganizationListEntry } from '../session/sessionTypes';

export const ORGANIZATION_LIST_PATH = '/api/v1/organizations/list';

/**
 * The user's organisations: the memberships the session knows, replaced by the cloud's list each
 * time the active organisation changes. A failed read keeps what is shown. Offline, where the
 * session knows no memberships, the active organisation alone.
 */
export function useOrganizationList(): OrganizationListEntry[] {
  const user = useAuthStore((state) => state.user);
  const orgId = useAuthStore((state) => state.activeOrganizationId);
  const orgName = useAuthStore((state) => state.activeOrganizationName);
  const role = useAuthStore((state) => state.role);
  const businessType = useAuthStore((state) => state.activeBusinessType);
  const [fetched, setFetched] = useState<OrganizationListEntry[] | null>(null);

  useEffect(() => {
    if (!orgId) return;
    let current = true;
    apiFetch(ORGANIZATION_LIST_PATH)
      .then((answer) => {
        const { organizations } = readOrganizationList(answer);
        if (current && organizations.length > 0) setFetched(organizations);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [orgId]);

  return useMemo(() => {
    if (fetched) return fetched;
    const known = user ? organizationListFromMemberships(user).organizations : [];
    if (known.length > 0 || !orgId) return known;
    return [
      {
        id: orgId,
        name: orgName,
        role,
        businessType,
        shopSector: null,
        enableStaff: null,
        enabledModules: null,
        orgSettings: null,
        timezone: null,
        linkedStaff: null,
      },
    ];
  }, [fetched, user, orgId, orgName, role, businessType]);
}
