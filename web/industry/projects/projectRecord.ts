/** A contractor's work order or an architect's design project, as the cloud hands it out. */

export type ProjectStatus = 'ACTIVE' | 'COMPLETED' | 'CANCELLED' | 'ARCHIVED';

export interface ProjectWorkOrder {
  workOrderNumber: string | null;
  workOrderDate: string | null;
  clientName: string | null;
  headOfAccount: string | null;
  timeOfCompletion: string | null;
  paymentTerms: string | null;
}

export interface Project {
  id: string;
  name: string;
  nickname: string | null;
  status: ProjectStatus | string;
  /** Decimal text of whole paise: the tender amount or the fee total. */
  contractAmountPaise: string;
  location: string | null;
  completionPercent: number | null;
  expectedCompletionDate: string | null;
  workOrder: ProjectWorkOrder | null;
}

export interface ProjectSummaryFigures {
  contractAmountPaise: string;
  totalExpensesPaise: string;
  remainingBudgetPaise: string;
  actualProfitPaise: string;
  budgetUtilizationPercent: number;
}

export interface PartnerSpending {
  userId: string;
  userName: string;
  totalPaidPaise: string;
}

export interface ProjectSummaryAnswer {
  project: Project;
  summary: ProjectSummaryFigures;
  partnerSpending: PartnerSpending[];
}

export const NICKNAME_MAX_LENGTH = 40;
export const NICKNAME_TOO_LONG_TEXT = 'Nickname must be 40 characters or less';

/** Long names are held to two lines on cards and headers. */
export const PROJECT_LONG_NAME_CLASS = 'line-clamp-2 break-words';

/** The trimmed nickname, else the name. */
export function getProjectDisplayName(project: Pick<Project, 'name' | 'nickname'>): string {
  const nickname = project.nickname?.trim() ?? '';
  return nickname !== '' ? nickname : project.name;
}

/** The full name under a nickname that differs from it; nothing otherwise. */
export function getProjectSubtitle(project: Pick<Project, 'name' | 'nickname'>): string | null {
  const nickname = project.nickname?.trim() ?? '';
  return nickname !== '' && nickname !== project.name ? project.name : null;
}

const CLOSED_STATUSES: readonly string[] = ['COMPLETED', 'CANCELLED', 'ARCHIVED'];

export function isActiveProjectStatus(status: string | null | undefined): boolean {
  return !CLOSED_STATUSES.includes(status ?? '');
}

/**
 * The badge of a status. A cancelled or merged (archived) project still opens by its address,
 * and must not read "Active" there.
 */
export function projectStatusLabel(status: string | null | undefined): string {
  if (status === 'COMPLETED') return 'Completed';
  if (status === 'CANCELLED') return 'Cancelled';
  if (status === 'ARCHIVED') return 'Archived';
  return 'Active';
}

/** The nickname to send (trimmed, null when blank), or the sentence that refuses it. */
export function checkNickname(text: string): { ok: true; nickname: string | null } | { ok: false; error: string } {
  const trimmed = text.trim();
  if (trimmed.length > NICKNAME_MAX_LENGTH) return { ok: false, error: NICKNAME_TOO_LONG_TEXT };
  return { ok: true, nickname: trimmed === '' ? null : trimmed };
}

/** The project page's tabs, in order. */
export const ProjectTabs = [
  { id: 'overview', label: 'Overview' },
  { id: 'work-order', label: 'Work Order' },
  { id: 'invoices', label: 'Invoices' },
  { id: 'expenses', label: 'Expenses' },
  { id: 'payments', label: 'Payments' },
  { id: 'vendors', label: 'Vendors' },
  { id: 'documents', label: 'Documents' },
  { id: 'reports', label: 'Reports' },
  { id: 'activity', label: 'Activity' },
] as const;

export type ProjectTab = (typeof ProjectTabs)[number]['id'];

export function isValidProjectTab(tab: unknown): tab is ProjectTab {
  return typeof tab === 'string' && ProjectTabs.some((t) => t.id === tab);
}

/** The tab the `tab` query value asks for; any other value is the overview. */
export function projectTabOf(value: string | null | undefined): ProjectTab {
  return isValidProjectTab(value) ? value : 'overview';
}

/** Deleting asks for the exact name, both sides trimmed; letter case counts. */
export function deleteNameProblem(typed: string, projectName: string): string | null {
  if (typed.trim() === '') return 'Please fill in work order name';
  if (typed.trim() !== projectName.trim()) return 'Work order name does not match. Type the exact name shown above.';
  return null;
}

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function paise(value: unknown): string {
  if (typeof value === 'string' && /^-?\d+$/.test(value)) return value;
  if (typeof value === 'number' && Number.isInteger(value)) return String(value);
  return '0';
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A project read off an answer; null when it has no identifier. */
export function readProject(value: unknown): Project | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  const wo = isRecord(value.workOrder) ? value.workOrder : null;
  return {
    id: value.id,
    name: text(value.name) ?? '',
    nickname: text(value.nickname),
    status: text(value.status) ?? 'ACTIVE',
    contractAmountPaise: paise(value.contractAmountPaise),
    location: text(value.location),
    completionPercent: typeof value.completionPercent === 'number' ? value.completionPercent : null,
    expectedCompletionDate: text(value.expectedCompletionDate),
    workOrder: wo
      ? {
          workOrderNumber: text(wo.workOrderNumber),
          workOrderDate: text(wo.workOrderDate),
          clientName: text(wo.clientName),
          headOfAccount: text(wo.headOfAccount),
          timeOfCompletion: text(wo.timeOfCompletion),
          paymentTerms: text(wo.paymentTerms),
        }
      : null,
  };
}

export function readProjectList(value: unknown): Project[] {
  const list = Array.isArray(value) ? value : isRecord(value) && Array.isArray(value.items) ? value.items : [];
  return list.map(readProject).filter((p): p is Project => p !== null);
}

export function readProjectSummary(value: unknown): ProjectSummaryAnswer | null {
  if (!isRecord(value)) return null;
  const project = readProject(value.project);
  if (!project) return null;
  const s = isRecord(value.summary) ? value.summary : {};
  return {
    project,
    summary: {
      contractAmountPaise: paise(s.contractAmountPaise ?? project.contractAmountPaise),
      totalExpensesPaise: paise(s.totalExpensesPaise),
      remainingBudgetPaise: paise(s.remainingBudgetPaise),
      actualProfitPaise: paise(s.actualProfitPaise),
      budgetUtilizationPercent: typeof s.budgetUtilizationPercent === 'number' ? s.budgetUtilizationPercent : 0,
    },
    partnerSpending: (Array.isArray(value.partnerSpending) ? value.partnerSpending : [])
      .filter(isRecord)
      .map((p) => ({ userId: text(p.userId) ?? '', userName: text(p.userName) ?? '', totalPaidPaise: paise(p.totalPaidPaise) })),
  };
}
