'use client';

import { Loader2 } from 'lucide-react';
import { useRouter } from 'next/navigation';
import { useEffect, useState } from 'react';
import { useAuthStore } from '../session/authStore';
import { finishNativeGoogleOAuthFromUrl } from '../session/googleSignIn';
import { beginNativeAuthHandoff, clearNativeAuthHandoff, clearNativeGoogleAttempt, setNativeOAuthNotice } from '../session/handoffFlags';
import { inNativeShell } from '../session/sessionRuntime';
import { navigateBundledShellRoute } from '../shell/navigation';
import { useToast } from '../ui/ToastProvider';
import { useHydrated, useNativeShell } from '../root/useNativeShell';
import { GOOGLE_TEXTS } from './signInTexts';

type DoneState = { kind: 'finishing' } | { kind: 'outside' } | { kind: 'failed'; message: string };

/**
 * The page the cloud returns a Google sign-in to: the code becomes the session's tokens and the
 * first page opens; a failure is told here, as a toast, and on the sign-in page when it opens.
 */
export function NativeGoogleDoneClient() {
  const router = useRouter();
  const { toast } = useToast();
  const [failure, setFailure] = useState<string | null>(null);
  const hydrated = useHydrated();
  const native = useNativeShell();
  const state: DoneState =
    failure !== null ? { kind: 'failed', message: failure } : hydrated && !native ? { kind: 'outside' } : { kind: 'finishing' };

  useEffect(() => {
    if (!inNativeShell()) return;
    const store = useAuthStore.getState();
    store.markAuthenticating();
    beginNativeAuthHandoff();
    const navigate = (path: string) => {
      if (!navigateBundledShellRoute(path)) router.replace(path);
    };
    finishNativeGoogleOAuthFromUrl(window.location.href, navigate)
      .then((outcome) => {
        if (outcome === 'skipped') throw new Error(GOOGLE_TEXTS.failed);
      })
      .catch((error: unknown) => {
        const message = error instanceof Error && error.message.trim() !== '' ? error.message : GOOGLE_TEXTS.failed;
        clearNativeAuthHandoff();
        clearNativeGoogleAttempt();
        useAuthStore.getState().failAuthenticating(message);
        setNativeOAuthNotice(message);
        toast({ title: message, description: GOOGLE_TEXTS.updatingHint, variant: 'destructive' });
        setFailure(message);
      });
  }, [router, toast]);

  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-4 p-6 text-center">
      {state.kind === 'finishing' ? (
        <>
          <Loader2 className="h-10 w-10 animate-spin text-primary" aria-hidden />
          <p role="status" className="text-lg font-medium">
            {GOOGLE_TEXTS.finishing}
          </p>
        </>
      ) : null}
      {state.kind === 'outside' ? (
        <p role="alert" className="max-w-md text-destructive">
          {GOOGLE_TEXTS.outsideApp}
        </p>
      ) : null}
      {state.kind === 'failed' ? (
        <div role="alert" className="max-w-md space-y-2">
          <p className="font-medium text-destructive">{state.message}</p>
          <p className="text-sm text-muted-foreground">{GOOGLE_TEXTS.updatingHint}</p>
        </div>
      ) : null}
    </main>
  );
}
