'use client';

import { Loader2 } from 'lucide-react';
import { useRouter } from 'next/navigation';
import { useEffect, useState } from 'react';
import { useAuthStore } from '../session/authStore';
import { clearNativeAuthHandoff } from '../session/handoffFlags';
import { navigateBundledShellRoute } from '../shell/navigation';
import { Button } from '../ui/Button';
import { ROOT_TEXTS, SIGNING_IN_SLOW_MS } from './rootTexts';

/** Starts the sign-in hand-off over: where the session stands decides the page. */
export async function retryNativeSignIn(open: (path: string) => void): Promise<void> {
  clearNativeAuthHandoff();
  await useAuthStore.getState().bootstrap();
  const target = useAuthStore.getState().status === 'authenticated' ? '/dashboard' : '/login';
  if (!navigateBundledShellRoute(target)) open(target);
}

/** The full-screen layer over a page while a completed sign-in hands over to it. */
export function NativeSigningInScreen() {
  const router = useRouter();
  const [slow, setSlow] = useState(false);
  const [retrying, setRetrying] = useState(false);

  useEffect(() => {
    const timer = setTimeout(() => setSlow(true), SIGNING_IN_SLOW_MS);
    return () => clearTimeout(timer);
  }, []);

  const retry = () => {
    setRetrying(true);
    void retryNativeSignIn((path) => router.replace(path)).finally(() => setRetrying(false));
  };

  return (
    <div
      role="status"
      aria-live="polite"
      data-signing-in=""
      className="fixed inset-0 z-[90] flex flex-col items-center justify-center gap-4 bg-background/95 p-6 text-center backdrop-blur-sm"
    >
      <Loader2 className="h-10 w-10 animate-spin text-primary" aria-hidden />
      <div className="space-y-1">
        <p className="text-lg font-semibold">{ROOT_TEXTS.signingInTitle}</p>
        <p className="text-sm text-muted-foreground">{ROOT_TEXTS.signingInBody}</p>
      </div>
      {slow ? (
        <div className="flex max-w-sm flex-col items-center gap-3">
          <p className="text-sm text-muted-foreground">{ROOT_TEXTS.signingInSlow}</p>
          <Button onClick={retry} disabled={retrying}>
            {ROOT_TEXTS.retrySignIn}
          </Button>
        </div>
      ) : null}
    </div>
  );
}
