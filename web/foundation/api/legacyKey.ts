import type { QueryKey } from '@tanstack/react-query';
import { queryKeys } from './queryKeys';

const PROJECT_PARTS: Readonly<Record<string, (orgId: string, projectId: string) => QueryKey>> = {
  summary: queryKeys.projectSummary,
  partners: queryKeys.projectPartners,
  'partners-meta': queryKeys.projectPartnersMeta,
  expenses: queryKeys.projectExpenses,
  payments: queryKeys.projectPayments,
  vendors: queryKeys.projectVendors,
  documents: queryKeys.projectDocuments,
  invoices: queryKeys.projectInvoices,
  activity: queryKeys.projectActivity,
};

function projectKey(orgId: string, key: string): QueryKey | null {
  const parts = key.split(':');
  if (parts[0] !== 'project' || !parts[1]) return null;
  const projectId = parts[1];
  if (parts.length === 3 && parts[2] && Object.prototype.hasOwnProperty.call(PROJECT_PARTS, parts[2])) {
    return PROJECT_PARTS[parts[2]]!(orgId, projectId);
  }
  if (parts.length === 4 && parts[2] === 'vendor' && parts[3]) return queryKeys.projectVendorLedger(orgId, projectId, parts[3]);
  return null;
}

/** The query key for an older string key, so both name the same cached answer. */
export function legacyKey(orgId: string, key: string): QueryKey {
  switch (key) {
    case 'dashboard':
      return queryKeys.dashboard(orgId);
    case 'projects':
      return queryKeys.projects(orgId);
    case 'projects:merge-list':
      return queryKeys.projectsMergeList(orgId);
    case 'notifications':
      return queryKeys.notifications(orgId);
  }
  if (key.startsWith('members:')) return queryKeys.members(orgId);
  return projectKey(orgId, key) ?? [...queryKeys.org(orgId), 'legacy', key];
}
