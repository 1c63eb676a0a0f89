'use client';

import { Building2 } from 'lucide-react';
import { useRouter } from 'next/navigation';
import { useState } from 'react';
import { FormFeedback } from '../fields/FormFeedback';
import { useAuthStore } from '../session/authStore';
import { logoutUser } from '../session/logoutUser';
import { BundledShellLink } from '../shell/BundledShellLink';
import { useNativeRouteToken } from '../shell/useNativeRouteParam';
import { DEFAULT_APP_ROUTE, navigateBundledShellRoute } from '../shell/navigation';
import { Button } from '../ui/Button';
import { Card, CardContent, CardDescription, CardHeader } from '../ui/Card';
import { PageLoader } from '../ui/PageLoader';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthSuccessNote } from './AuthSuccessNote';
import { AuthTitle } from './AuthTitle';
import { AUTH_LINK_CLASS, invitePath, loginHref, registerHref } from './authLinks';
import { openJoinedOrganization, switchOrganization } from './openJoinedOrganization';
import { acceptanceOutcome } from './invitationAnswers';
import { sendPageRequest } from './pageRequest';
import { useInvitationRead } from './useInvitationRead';
import { INVITE_TEXTS } from './signInTexts';
import { invitationAction, type Invitation } from './invitationAction';
import { usePageSession } from './usePageSession';

/** With no organisation to open, the landing page follows after the welcome has been seen. */
export const LANDING_DELAY_MS = 800;

function InvitationCard({ token, invitation }: { token: string; invitation: Invitation }) {
  const router = useRouter();
  const session = usePageSession();
  const [busy, setBusy] = useState<'accept' | 'switch' | 'open' | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [joinedName, setJoinedName] = useState<string | null>(null);
  const replace = (path: string) => router.replace(path);
  const open = (path: string) => {
    if (!navigateBundledShellRoute(path)) replace(path);
  };

  const staff = invitation.purpose === 'staff_login' || invitation.isShop === true;
  const invitedEmail = invitation.email ?? '';
  const action = joinedName ? null : invitationAction(invitation, session);

  const accept = async () => {
    setBusy('accept');
    setError(null);
    try {
      const answer = await sendPageRequest<unknown>(`/api/v1/invite/${encodeURIComponent(token)}/accept`, { method: 'POST' });
      const outcome = acceptanceOutcome(answer, invitation.organizationName);
      if (outcome.kind === 'failed') {
        setError(outcome.message);
        setBusy(null);
        return;
      }
      setJoinedName(outcome.name);
      if (outcome.organizationId) await openJoinedOrganization(outcome.organizationId, outcome.landingPath, replace);
      else setTimeout(() => open(outcome.landingPath), LANDING_DELAY_MS);
    } catch {
      setError(INVITE_TEXTS.acceptFailed);
      setBusy(null);
    }
  };

  const openWorkspace = async () => {
    setBusy('open');
    if (invitation.organizationId) {
      useAuthStore.getState().setActiveOrg(invitation.organizationId, invitation.organizationName ?? null, null);
      await switchOrganization(invitation.organizationId);
    }
    open(DEFAULT_APP_ROUTE);
  };

  return (
    <Card>
      <CardHeader>
        <AuthTitle>{staff ? INVITE_TEXTS.staffTitle : INVITE_TEXTS.orgTitle}</AuthTitle>
        <CardDescription>{staff ? INVITE_TEXTS.staffDescription : INVITE_TEXTS.orgDescription}</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="flex items-start gap-3 rounded-md border bg-muted/40 p-4">
          <Building2 className="mt-0.5 h-5 w-5 shrink-0 text-primary" aria-hidden />
          <div className="min-w-0 space-y-1">
            <p className="font-semibold">{invitation.organizationName}</p>
            <p className="break-all text-sm text-muted-foreground">
              {INVITE_TEXTS.invitedEmail}
              {invitedEmail}
            </p>
          </div>
        </div>
        <FormFeedback error={error} />
        {joinedName ? (
          <AuthSuccessNote>
            {INVITE_TEXTS.welcomeLead}
            {joinedName}
            {INVITE_TEXTS.welcomeTail}
          </AuthSuccessNote>
        ) : null}
        {action === 'wait' ? <PageLoader className="min-h-0 py-4" /> : null}
        {action === 'open-workspace' ? (
          <Button className="w-full" disabled={busy !== null} onClick={() => void openWorkspace()}>
            {INVITE_TEXTS.openWorkspace}
          </Button>
        ) : null}
        {action === 'switch-account' ? (
          <div className="space-y-3">
            <p className="text-sm">
              {INVITE_TEXTS.signedInAsLead}
              <strong>{session.email}</strong>
              {INVITE_TEXTS.signedInAsMiddle} <strong>{invitedEmail}</strong>
              {INVITE_TEXTS.signedInAsTail}
            </p>
            <Button
              className="w-full"
              variant="outline"
              disabled={busy !== null}
              onClick={() => {
                setBusy('switch');
                void logoutUser(loginHref(invitePath(token), invitedEmail));
              }}
            >
              {busy === 'switch' ? INVITE_TEXTS.signingOut : INVITE_TEXTS.switchAccount}
            </Button>
          </div>
        ) : null}
        {action === 'accept' ? (
          <Button className="w-full" disabled={busy !== null} onClick={() => void accept()}>
            {busy === 'accept' ? INVITE_TEXTS.accepting : INVITE_TEXTS.accept}
          </Button>
        ) : null}
        {action === 'log-in' ? (
          <div className="space-y-3">
            <Button asChild className="w-full">
              <BundledShellLink href={loginHref(invitePath(token), invitedEmail)}>{INVITE_TEXTS.logInToAccept}</BundledShellLink>
            </Button>
            <p className="text-center text-sm text-muted-foreground">
              {INVITE_TEXTS.needAccount}{' '}
              <BundledShellLink href={registerHref(token, invitedEmail)} className={AUTH_LINK_CLASS}>
                {INVITE_TEXTS.createOne}
              </BundledShellLink>{' '}
              {INVITE_TEXTS.createOneTail}
            </p>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}

/** An e-mailed invitation into an organisation ("/invite/" + token). */
export function InvitationPageContent() {
  const token = useNativeRouteToken('token');
  const path = token && token !== '_' ? `/api/v1/invite/${encodeURIComponent(token)}/accept` : null;
  const loaded = useInvitationRead<Invitation>(path);
  return (
    <AuthLayoutClient>
      {loaded.state === 'loading' ? <PageLoader label={INVITE_TEXTS.loading} /> : null}
      {loaded.state === 'failed' ? <FormFeedback error={loaded.message} /> : null}
      {loaded.state === 'ready' ? <InvitationCard token={token} invitation={loaded.invitation} /> : null}
    </AuthLayoutClient>
  );
}
