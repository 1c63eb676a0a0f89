/**
 * What the invitation pages do with the cloud's answer to an acceptance. An answer is trusted only
 * as far as it goes: a landing page must be a path of this application, and a success without the
 * answer envelope (a captive portal, a proxy's page) is no acceptance at all.
 */
import { safeSameOriginPath } from '../session/safeCallbackPath';
import { DEFAULT_APP_ROUTE } from '../shell/navigation';
import { refusalText, type PageAnswer } from './pageRequest';
import { INVITE_TEXTS, PROJECT_INVITE_TEXTS } from './signInTexts';

export interface Acceptance {
  organization?: { id?: string; name?: string };
  member?: { organizationId?: string };
  landingPath?: string;
}

export interface WorkOrderAcceptance {
  status?: string;
  project?: { id?: string };
}

export type AcceptanceOutcome =
  | { kind: 'failed'; message: string }
  /** Joined: `organizationId` to open (session read again first), else `landingPath` after the welcome. */
  | { kind: 'joined'; name: string; organizationId: string | null; landingPath: string };

export type WorkOrderOutcome = { kind: 'failed'; message: string } | { kind: 'pending' } | { kind: 'joined'; target: string };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The landing page of an answer: its own path when it is one of this application, else the default. */
export function landingPathOf(landingPath: unknown): string {
  return safeSameOriginPath(landingPath) ?? DEFAULT_APP_ROUTE;
}

export function acceptanceOutcome(answer: PageAnswer<unknown>, invitedOrganizationName: string | undefined): AcceptanceOutcome {
  if (!answer.ok) {
    return { kind: 'failed', message: refusalText(answer, answer.status === 401 ? INVITE_TEXTS.logInFirst : INVITE_TEXTS.acceptFailed) };
  }
  if (!isRecord(answer.data)) return { kind: 'failed', message: INVITE_TEXTS.acceptFailed };
  const data = answer.data as Acceptance;
  const organizationId = data.organization?.id || data.member?.organizationId || null;
  return {
    kind: 'joined',
    name: data.organization?.name || invitedOrganizationName || INVITE_TEXTS.theOrganization,
    organizationId: typeof organizationId === 'string' ? organizationId : null,
    landingPath: landingPathOf(data.landingPath),
  };
}

/** The project's page with its partners open, or the project list without a project. */
export function joinedProjectPath(projectId: string | null | undefined): string {
  return projectId ? `/projects/${encodeURIComponent(projectId)}?partners=open` : '/projects';
}

export function workOrderOutcome(answer: PageAnswer<unknown>): WorkOrderOutcome {
  if (!answer.ok) return { kind: 'failed', message: refusalText(answer, PROJECT_INVITE_TEXTS.failed) };
  if (!isRecord(answer.data)) return { kind: 'failed', message: PROJECT_INVITE_TEXTS.failed };
  const data = answer.data as WorkOrderAcceptance;
  if (data.status === 'PENDING') return { kind: 'pending' };
  const projectId = typeof data.project?.id === 'string' ? data.project.id : null;
  return { kind: 'joined', target: joinedProjectPath(projectId) };
}
