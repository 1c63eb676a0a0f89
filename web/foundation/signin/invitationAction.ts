import type { PageSession } from './usePageSession';

export interface Invitation {
  organizationName?: string;
  organizationId?: string;
  email?: string;
  purpose?: string;
  isShop?: boolean;
  alreadyMember?: boolean;
}

export type InvitationAction = 'open-workspace' | 'switch-account' | 'accept' | 'log-in' | 'wait';

/** What the invitation offers the visitor, the first that applies. */
export function invitationAction(invitation: Invitation, session: PageSession): InvitationAction {
  if (!session.ready) return 'wait';
  if (!session.signedIn) return 'log-in';
  const invited = invitation.email?.trim().toLowerCase() ?? '';
  const mine = session.email?.trim().toLowerCase() ?? '';
  const sameEmail = invited === '' || invited === mine;
  if (invitation.alreadyMember && sameEmail) return 'open-workspace';
  if (!sameEmail) return 'switch-account';
  return 'accept';
}
