'use client';

import { Label } from '@/foundation/ui';
import { getProjectDisplayName } from './projectRecord';
import { useProjectList } from './useProjects';

/** The project picker of the contractor and architect tools. */
export function ProjectSelect({ value, onChange }: { value: string; onChange: (projectId: string) => void }) {
  const list = useProjectList();
  return (
    <div className="space-y-1">
      <Label htmlFor="project-select">Project</Label>
      <select id="project-select" className="h-10 w-full rounded-md border bg-background px-3 text-sm" value={value} onChange={(e) => onChange(e.target.value)}>
        <option value="">{list.isLoading ? 'Loading projects...' : 'Select project...'}</option>
        {(list.data ?? []).map((p) => <option key={p.id} value={p.id}>{getProjectDisplayName(p)}</option>)}
      </select>
    </div>
  );
}
