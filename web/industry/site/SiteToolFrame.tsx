'use client';

/**
 * The frame of the contractor and architect tools: the page only for its own business type
 * (any other known type is sent to the dashboard), behind its module switch, with the project
 * picker on top. The page itself is drawn once a project is chosen.
 */
import { useEffect, useState, type ReactNode } from 'react';
import { DEFAULT_APP_ROUTE } from '@/foundation/shell';
import { ModuleGate, moduleLabel, useActiveOrgModules } from '@/foundation/org';
import { Card, CardContent, PageContainer, PageHeader, PageLoader } from '@/foundation/ui';
import { ProjectSelect } from '../projects/ProjectSelect';
import { useProjectNavigation } from '../projects/useProjects';
import { SITE_TEXTS } from './siteRecords';

export interface SiteToolFrameProps {
  businessType: 'CONTRACTOR' | 'ARCHITECT';
  moduleKey: string;
  subtitle: string;
  children: (projectId: string) => ReactNode;
}

/** Only for organisations of one business type; the rest go to the dashboard. */
export function BusinessTypeGuard({ businessType, children }: { businessType: string; children: ReactNode }) {
  const active = useActiveOrgModules().businessType;
  const { replace } = useProjectNavigation();
  const elsewhere = active !== null && active !== businessType;
  useEffect(() => {
    if (elsewhere) replace(DEFAULT_APP_ROUTE);
  }, [elsewhere, replace]);
  if (active === null) return <PageLoader label="Loading..." />;
  if (elsewhere) return <PageLoader label="Redirecting..." />;
  return <>{children}</>;
}

export function SiteToolFrame({ businessType, moduleKey, subtitle, children }: SiteToolFrameProps) {
  const [projectId, setProjectId] = useState('');
  return (
    <BusinessTypeGuard businessType={businessType}>
      <ModuleGate moduleKey={moduleKey}>
        <PageContainer className="max-w-4xl">
          <PageHeader title={moduleLabel(moduleKey, businessType)} description={subtitle} />
          <div className="mb-6 max-w-md">
            <ProjectSelect value={projectId} onChange={setProjectId} />
          </div>
          {projectId === '' ? (
            <Card>
              <CardContent className="p-6 text-center text-sm text-muted-foreground">{SITE_TEXTS.selectProjectToContinue}</CardContent>
            </Card>
          ) : (
            // A new project starts with fresh forms.
            <div key={projectId}>{children(projectId)}</div>
          )}
        </PageContainer>
      </ModuleGate>
    </BusinessTypeGuard>
  );
}
