'use client';

import { HardHat } from 'lucide-react';
import { useRouter } from 'next/navigation';
import { useEffect, useRef, useState } from 'react';
import { FormFeedback } from '../fields/FormFeedback';
import { BundledShellLink } from '../shell/BundledShellLink';
import { navigateBundledShellRoute } from '../shell/navigation';
import { useNativeRouteToken } from '../shell/useNativeRouteParam';
import { Button } from '../ui/Button';
import { Card, CardContent, CardDescription, CardHeader } from '../ui/Card';
import { PageLoader } from '../ui/PageLoader';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthSuccessNote } from './AuthSuccessNote';
import { AuthTitle } from './AuthTitle';
import { AUTH_LINK_CLASS } from './authLinks';
import { useInvitationRead } from './useInvitationRead';
import { workOrderOutcome } from './invitationAnswers';
import { sendPageRequest } from './pageRequest';
import { INVITE_TEXTS, PROJECT_INVITE_TEXTS } from './signInTexts';

export interface WorkOrderInvitation {
  projectName?: string;
  workOrderNumber?: string | null;
  organizationName?: string;
}

/** How long "You joined this work order" stays before the project opens. */
export const PROJECT_REDIRECT_DELAY_MS = 2000;

function WorkOrderCard({ token, invitation }: { token: string; invitation: WorkOrderInvitation }) {
  const router = useRouter();
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<'pending' | 'joined' | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const request = async () => {
    setSending(true);
    setError(null);
    try {
      const answer = await sendPageRequest<unknown>(`/api/v1/project-invite/${encodeURIComponent(token)}/accept`, {
        method: 'POST',
      });
      const outcome = workOrderOutcome(answer);
      if (outcome.kind === 'failed') {
        setError(outcome.message);
        return;
      }
      if (outcome.kind === 'pending') {
        setOutcome('pending');
        return;
      }
      setOutcome('joined');
      timer.current = setTimeout(() => {
        if (!navigateBundledShellRoute(outcome.target)) router.replace(outcome.target);
      }, PROJECT_REDIRECT_DELAY_MS);
    } catch {
      setError(PROJECT_INVITE_TEXTS.failed);
    } finally {
      setSending(false);
    }
  };

  return (
    <Card>
      <CardHeader>
        <AuthTitle>{PROJECT_INVITE_TEXTS.title}</AuthTitle>
        <CardDescription>{PROJECT_INVITE_TEXTS.description}</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="flex items-start gap-3 rounded-md border bg-muted/40 p-4">
          <HardHat className="mt-0.5 h-5 w-5 shrink-0 text-primary" aria-hidden />
          <div className="min-w-0 space-y-1">
            <p className="font-semibold">{invitation.projectName}</p>
            {invitation.workOrderNumber ? (
              <p className="text-sm text-muted-foreground">
                {PROJECT_INVITE_TEXTS.workOrder}
                {invitation.workOrderNumber}
              </p>
            ) : null}
            <p className="text-sm text-muted-foreground">{invitation.organizationName}</p>
          </div>
        </div>
        <FormFeedback error={error} />
        {outcome ? (
          <AuthSuccessNote>
            {outcome === 'pending' ? PROJECT_INVITE_TEXTS.pending : PROJECT_INVITE_TEXTS.joined}
          </AuthSuccessNote>
        ) : (
          <Button className="w-full" disabled={sending} onClick={() => void request()}>
            {sending ? PROJECT_INVITE_TEXTS.requesting : PROJECT_INVITE_TEXTS.request}
          </Button>
        )}
        <p className="text-center text-sm text-muted-foreground">
          {PROJECT_INVITE_TEXTS.needAccount}{' '}
          <BundledShellLink href="/register" className={AUTH_LINK_CLASS}>
            {PROJECT_INVITE_TEXTS.signUp}
          </BundledShellLink>{' '}
          {PROJECT_INVITE_TEXTS.signUpTail}
        </p>
      </CardContent>
    </Card>
  );
}

/** A partner's request to join one work order ("/project-invite/" + token). */
export function ProjectInvitePageContent() {
  const token = useNativeRouteToken('token');
  const path = token && token !== '_' ? `/api/v1/project-invite/${encodeURIComponent(token)}/accept` : null;
  const loaded = useInvitationRead<WorkOrderInvitation>(path);
  return (
    <AuthLayoutClient>
      {loaded.state === 'loading' ? <PageLoader label={INVITE_TEXTS.loading} /> : null}
      {loaded.state === 'failed' ? <FormFeedback error={loaded.message} /> : null}
      {loaded.state === 'ready' ? <WorkOrderCard token={token} invitation={loaded.invitation} /> : null}
    </AuthLayoutClient>
  );
}
