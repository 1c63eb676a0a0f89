'use client';

import { useCallback } from 'react';
import { useRouter } from 'next/navigation';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { getBusinessTypeConfig, hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { navigateBundledShellRoute } from '@/foundation/shell';
import { readProjectList, readProjectSummary } from './projectRecord';

export function useOrgId(): string {
  return useAuthStore((s) => s.activeOrganizationId) ?? '';
}

/** The business type's words for projects (work order or project, fees or contract). */
export function useProjectWords() {
  return getBusinessTypeConfig(useAuthStore((s) => s.activeBusinessType));
}

export function useCanInvitePartners(): boolean {
  return hasPermission(useAuthStore((s) => s.role), 'project.create');
}

/** Only the organisation's owner starts, edits, merges or deletes work; partners take part in theirs. */
export function useCanManageProjects(): boolean {
  return hasPermission(useAuthStore((s) => s.role), 'project.create');
}

/** Opens a route: the shell's own page inside the shell, the router elsewhere. */
export function useProjectNavigation() {
  const router = useRouter();
  const open = useCallback((href: string) => {
    if (!navigateBundledShellRoute(href)) router.push(href);
  }, [router]);
  const replace = useCallback((href: string) => {
    if (!navigateBundledShellRoute(href)) router.replace(href);
  }, [router]);
  return { open, replace };
}

export function projectPath(id: string, query = ''): string {
  return `/projects/${encodeURIComponent(id)}${query}`;
}

export function useProjectList() {
  const orgId = useOrgId();
  return useQuery({
    queryKey: queryKeys.projects(orgId),
    queryFn: async ({ signal }) => readProjectList(await apiFetch<unknown>('/api/v1/projects', { signal })),
    enabled: orgId !== '',
  });
}

export function useProjectSummary(projectId: string) {
  const orgId = useOrgId();
  return useQuery({
    queryKey: queryKeys.projectSummary(orgId, projectId),
    queryFn: async ({ signal }) => readProjectSummary(await apiFetch<unknown>(`/api/v1/projects/${encodeURIComponent(projectId)}/summary`, { signal })),
    enabled: orgId !== '' && projectId !== '' && projectId !== '_',
    retry: false,
  });
}

/** One list of a project's tab. */
export function useProjectPart<T>(key: readonly unknown[], path: string, enabled = true) {
  const orgId = useOrgId();
  return useQuery({
    queryKey: key,
    queryFn: ({ signal }) => apiFetch<T>(path, { signal }),
    enabled: orgId !== '' && enabled,
  });
}
