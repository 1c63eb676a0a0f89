'use client';

import { useState } from 'react';
import { isBundledDesktopShell, isDesktopShellRuntime } from '../shell/detection';
import { startNativeGoogleSignIn } from '../session/googleSignIn';
import { browserOnline, inNativeShell } from '../session/sessionRuntime';
import { webSessionGoogleSignIn } from '../session/webSessionClient';
import { Button } from '../ui/Button';
import { useToast } from '../ui/ToastProvider';
import { GoogleMark } from './GoogleMark';
import { isGoogleSignInUiEnabled } from './isGoogleSignInUiEnabled';
import { GOOGLE_TEXTS } from './signInTexts';
import { useBrowserOnline } from './useBrowserOnline';
import { useNativeShell } from '../root/useNativeShell';

export interface GoogleSignInButtonProps {
  /** Where the signed-in user lands. */
  callbackUrl: string;
  label: string;
  /** The build's switch for Google sign-in (always on inside a native shell). */
  enabled?: boolean;
  disabled?: boolean;
}

function startsInApp(): boolean {
  return inNativeShell() || isDesktopShellRuntime() || isBundledDesktopShell();
}

/** Google sign-in: through the cloud inside the app, through the cookie session client in a browser. */
export function GoogleSignInButton({ callbackUrl, label, enabled = true, disabled = false }: GoogleSignInButtonProps) {
  const { toast } = useToast();
  const native = useNativeShell();
  const online = useBrowserOnline();
  const [opening, setOpening] = useState(false);
  if (!isGoogleSignInUiEnabled(enabled)) return null;

  const start = () => {
    if (!startsInApp()) {
      webSessionGoogleSignIn(callbackUrl);
      return;
    }
    if (!browserOnline()) {
      toast({ title: GOOGLE_TEXTS.offlineTitle, description: GOOGLE_TEXTS.offlineBody, variant: 'destructive' });
      return;
    }
    setOpening(true);
    try {
      // The web view leaves for the cloud's Google page; this page ends with it.
      startNativeGoogleSignIn(callbackUrl);
    } catch (error) {
      setOpening(false);
      const message = error instanceof Error && error.message.trim() !== '' ? error.message : GOOGLE_TEXTS.failedTitle;
      toast({ title: message, description: GOOGLE_TEXTS.failedBody, variant: 'destructive' });
    }
  };

  return (
    <Button
      type="button"
      variant="outline"
      className="w-full"
      onClick={start}
      disabled={disabled || opening || (native && !online)}
    >
      <GoogleMark />
      {opening ? GOOGLE_TEXTS.opening : label}
    </Button>
  );
}
