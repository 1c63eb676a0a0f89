'use client';

import { useState } from 'react';
import { MoreVertical, Plus } from 'lucide-react';
import { apiFetch, invalidatePrefix } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import {
  Badge, BundledShellLinkButton, Button, Card, CardContent, EmptyState, PageContainer, PageHeader, Popover, PopoverContent, PopoverTrigger, useToast,
} from './projectKit';
import { DeleteProjectDialog, MergeDialog } from './ProjectDialogs';
import { getProjectDisplayName, getProjectSubtitle, isActiveProjectStatus, PROJECT_LONG_NAME_CLASS, projectStatusLabel, type Project } from './projectRecord';
import { projectPath, useCanManageProjects, useProjectList, useProjectNavigation, useProjectWords } from './useProjects';

type View = 'active' | 'completed';

/** Active projects, or the completed ones; cancelled and archived ones show in neither. */
export function projectsInView(projects: readonly Project[], view: View): Project[] {
  return projects.filter((p) => (view === 'active' ? isActiveProjectStatus(p.status) : p.status === 'COMPLETED'));
}

function ProjectCard({ project, all, manage }: { project: Project; all: readonly Project[]; manage: boolean }) {
  const { open } = useProjectNavigation();
  const { toast } = useToast();
  const [menu, setMenu] = useState(false);
  const [merging, setMerging] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const subtitle = getProjectSubtitle(project);
  const active = isActiveProjectStatus(project.status);
  async function toggleStatus() {
    setMenu(false);
    try {
      await apiFetch(`/api/v1/projects/${encodeURIComponent(project.id)}`, { method: 'PATCH', body: JSON.stringify({ status: active ? 'COMPLETED' : 'ACTIVE' }) });
      await invalidatePrefix('projects');
    } catch {
      toast({ title: 'Could not update work order', variant: 'destructive' });
    }
  }
  return (
    <Card className="cursor-pointer transition hover:border-primary" data-testid="project-card" onClick={() => open(projectPath(project.id))}>
      <CardContent className="flex items-start gap-3 p-4">
        <div className="min-w-0 flex-1">
          <div className="flex items-start gap-2">
            <h2 className={`font-semibold ${PROJECT_LONG_NAME_CLASS}`}>{getProjectDisplayName(project)}</h2>
            <Badge variant={active ? 'default' : 'secondary'}>{projectStatusLabel(project.status)}</Badge>
          </div>
          {subtitle ? <p className={`text-xs text-muted-foreground ${PROJECT_LONG_NAME_CLASS}`}>{subtitle}</p> : null}
          <p className="mt-1 text-sm text-muted-foreground">{project.workOrder?.clientName || '—'}</p>
          <p className="mt-2 text-lg font-semibold tabular-nums">{formatINR(project.contractAmountPaise)}</p>
        </div>
        {manage ? <div onClick={(e) => e.stopPropagation()}>
          <Popover open={menu} onOpenChange={setMenu}>
            <PopoverTrigger asChild>
              <Button variant="ghost" size="icon" aria-label="Work order actions"><MoreVertical className="h-4 w-4" /></Button>
            </PopoverTrigger>
            <PopoverContent align="end" className="flex w-48 flex-col p-1">
              <Button variant="ghost" className="justify-start" onClick={() => void toggleStatus()}>{active ? 'Mark completed' : 'Mark active'}</Button>
              <Button variant="ghost" className="justify-start" onClick={() => { setMenu(false); setMerging(true); }}>Merge work order</Button>
              <Button variant="ghost" className="justify-start text-destructive" onClick={() => { setMenu(false); setDeleting(true); }}>Delete work order</Button>
            </PopoverContent>
          </Popover>
          <MergeDialog project={project} others={all} open={merging} onOpenChange={setMerging} onMerged={() => open(projectPath(project.id))} />
          <DeleteProjectDialog project={project} open={deleting} onOpenChange={setDeleting} onDeleted={() => undefined} />
        </div> : null}
      </CardContent>
    </Card>
  );
}

export function ProjectsPage() {
  const words = useProjectWords();
  const manage = useCanManageProjects();
  const list = useProjectList();
  const [view, setView] = useState<View>('active');
  const projects = list.data ?? [];
  const shown = projectsInView(projects, view);
  const upload = manage && words.showDocumentUpload ? <BundledShellLinkButton href="/work-orders/new"><Plus className="mr-1 h-4 w-4" />{words.newWorkItemLabel}</BundledShellLinkButton> : null;
  return (
    <PageContainer>
      <PageHeader
        title={words.workItemPlural}
        description={manage ? `Tap a card to open · + for new ${words.workItemSingularLower}` : 'Tap a card to open'}
        actions={
          <>
            {upload}
            {manage && words.showManualCreate ? <BundledShellLinkButton href="/projects/new" variant="outline">{words.manualCreateLabel}</BundledShellLinkButton> : null}
          </>
        }
      />
      <div className="mb-4 inline-flex rounded-md border p-1" role="tablist">
        {(['active', 'completed'] as const).map((v) => (
          <Button key={v} role="tab" aria-selected={view === v} variant={view === v ? 'default' : 'ghost'} size="sm" onClick={() => setView(v)}>
            {v === 'active' ? 'Active' : 'Completed'}
          </Button>
        ))}
      </div>
      {list.isLoading ? <p className="text-sm text-muted-foreground">Loading projects...</p> : null}
      {list.isError ? <p className="text-sm text-destructive">{list.error instanceof Error ? list.error.message : 'Could not load projects'}</p> : null}
      {list.data && shown.length === 0 ? (
        <EmptyState title={view === 'active' ? words.emptyActiveMessage : words.emptyCompletedMessage}>{view === 'active' ? upload : null}</EmptyState>
      ) : null}
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-3">
        {shown.map((p) => <ProjectCard key={p.id} project={p} all={projects} manage={manage} />)}
      </div>
    </PageContainer>
  );
}
