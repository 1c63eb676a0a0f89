import type { LucideIcon } from 'lucide-react';

/** One entry of the navigation. `key` names it for the bottom bar's profiles and tests. */
export interface NavEntry {
  href: string;
  label: string;
  key: string;
  icon?: LucideIcon;
  /** A count or mark shown beside the label. */
  badge?: string | number;
  children?: readonly NavEntry[];
}

export interface NavGroups {
  core: NavEntry[];
  modules: NavEntry[];
  tools: NavEntry[];
  /** The business type works in projects (its work items), so the project actions apply. */
  showProjects: boolean;
}
