'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, BundledShellLink, Card, CardContent, formatINR, getBusinessTypeConfig, PageContainer, PageHeader, queryKeys, useAuthStore } from '@/foundation';
import { SetupCard } from './SetupCard';

interface ProjectDashboard {
  activeProjects: number;
  totalContract: string;
  totalExpenses: string;
  actualProfitPaise: string;
  projects: { id: string; name: string; contractAmountPaise: string }[];
}

function readProjects(answer: unknown): ProjectDashboard {
  const a = (answer ?? {}) as Record<string, unknown>;
  const paise = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : '0');
  const summary = (a.summary ?? {}) as Record<string, unknown>;
  return {
    activeProjects: typeof a.activeProjects === 'number' ? a.activeProjects : 0,
    totalContract: paise(a.totalContract),
    totalExpenses: paise(a.totalExpenses),
    actualProfitPaise: paise(summary.actualProfitPaise),
    projects: Array.isArray(a.projects)
      ? a.projects
          .map((p) => p as Record<string, unknown>)
          .filter((p) => typeof p.id === 'string')
          .map((p) => ({ id: p.id as string, name: typeof p.name === 'string' ? p.name : '', contractAmountPaise: paise(p.contractAmountPaise) }))
      : [],
  };
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <Card>
      <CardContent className="p-4">
        <div className="text-xs text-muted-foreground">{label}</div>
        <div className="mt-1 text-xl font-semibold tabular-nums">{value}</div>
      </CardContent>
    </Card>
  );
}

/** The contractor's and architect's first page: work in hand, its value, costs and profit. */
export function ProjectSummary() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const words = getBusinessTypeConfig(useAuthStore((s) => s.activeBusinessType));
  const query = useQuery({
    queryKey: [...queryKeys.dashboard(orgId), 'projects'],
    queryFn: async () => readProjects(await apiFetch('/api/v1/dashboard')),
    enabled: !!orgId,
    refetchOnWindowFocus: false,
  });
  if (query.isError) return <PageContainer><p className="text-sm text-destructive">Failed to load dashboard</p></PageContainer>;
  if (!query.data) return <PageContainer><p className="text-sm text-muted-foreground">Loading dashboard...</p></PageContainer>;
  const d = query.data;
  return (
    <PageContainer className="flex flex-col gap-4">
      <PageHeader title="Dashboard" />
      <SetupCard />
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Tile label={words.activeCountLabel} value={String(d.activeProjects)} />
        <Tile label={words.contractTotalLabel} value={formatINR(d.totalContract)} />
        <Tile label="Total Expenses" value={formatINR(d.totalExpenses)} />
        <Tile label="Actual Profit" value={formatINR(d.actualProfitPaise)} />
      </div>
      <Card>
        <CardContent className="flex flex-col gap-2 p-4">
          <h2 className="font-semibold">Quick Actions</h2>
          <div className="flex flex-wrap gap-3 text-sm font-medium text-primary">
            <BundledShellLink href="/work-orders/new">{words.newWorkItemLabel}</BundledShellLink>
            <BundledShellLink href="/projects">Open {words.workItemPlural}</BundledShellLink>
          </div>
        </CardContent>
      </Card>
      <Card>
        <CardContent className="flex flex-col gap-2 p-4">
          <h2 className="font-semibold">{words.recentListLabel}</h2>
          {d.projects.length === 0 ? (
            <p className="text-sm text-muted-foreground">{words.emptyActiveMessage}</p>
          ) : (
            <ul className="divide-y">
              {d.projects.slice(0, 5).map((p) => (
                <li key={p.id}>
                  <BundledShellLink href={`/projects/${encodeURIComponent(p.id)}`} className="flex justify-between py-2 text-sm hover:underline">
                    <span>{p.name}</span>
                    <span className="tabular-nums">{formatINR(p.contractAmountPaise)}</span>
                  </BundledShellLink>
                </li>
              ))}
            </ul>
          )}
        </CardContent>
      </Card>
    </PageContainer>
  );
}
