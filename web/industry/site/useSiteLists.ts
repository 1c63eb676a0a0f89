'use client';

import { useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { queryKeys } from '@/foundation/api';
import { useOrgId, useProjectPart } from '../projects/useProjects';
import type { BoqLine, DesignStage, MaterialIssue, Measurement } from './siteRecords';

/** The site lists, each cached per organisation and project (dropped with the project's reads). */
export type SiteList = 'boq' | 'measurements' | 'material' | 'stages';

const SITE_LIST_PATHS: Record<SiteList, string> = {
  boq: '/api/v1/contractor/boq',
  measurements: '/api/v1/contractor/measurements',
  material: '/api/v1/contractor/material',
  stages: '/api/v1/architect/stages',
};

export function siteListKey(orgId: string, projectId: string, list: SiteList) {
  return [...queryKeys.project(orgId, projectId), 'site', list] as const;
}

export function siteListPath(list: SiteList, projectId: string): string {
  return `${SITE_LIST_PATHS[list]}?projectId=${encodeURIComponent(projectId)}`;
}

interface SiteListRows {
  boq: BoqLine;
  measurements: Measurement;
  material: MaterialIssue;
  stages: DesignStage;
}

/** One site list of a project; `enabled` false keeps it unread (a view that is not open). */
export function useSiteList<L extends SiteList>(list: L, projectId: string, enabled = true) {
  const orgId = useOrgId();
  return useProjectPart<SiteListRows[L][]>(siteListKey(orgId, projectId, list), siteListPath(list, projectId), enabled && projectId !== '');
}

/** Reads a list again after a change, and waits for the fresh answer. */
export function useRefetchSiteList(list: SiteList, projectId: string) {
  const orgId = useOrgId();
  const client = useQueryClient();
  return useCallback(() => client.invalidateQueries({ queryKey: siteListKey(orgId, projectId, list) }), [client, orgId, projectId, list]);
}
