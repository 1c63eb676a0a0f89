'use client';

import { usePathname } from 'next/navigation';
import type { ReactNode } from 'react';
import { UpdateAvailableDialog } from './UpdateAvailableDialog';
import { UpdateRequiredScreen } from './UpdateRequiredScreen';
import { isSignInPath } from './updatePaths';
import { useUpdateGate } from './useUpdateGate';

/**
 * Compares the installed application with the cloud's version manifest and blocks it below the
 * minimum ("Update required") or offers the newer version ("Update available", never in the
 * middle of billing). Only the user's button starts the shell's update; when that cannot finish,
 * the installer download opens in the browser. Nothing shows on the sign-in pages.
 */
export function UpdateGate({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? '';
  const gate = useUpdateGate(pathname);
  if (isSignInPath(pathname)) return <>{children}</>;
  if (gate.required) {
    // Nothing of the application stays reachable behind it, its keyboard shortcuts included.
    return (
      <UpdateRequiredScreen
        update={gate.required}
        running={gate.running}
        message={gate.message}
        onUpdate={() => void gate.startUpdate()}
      />
    );
  }
  return (
    <>
      {children}
      <UpdateAvailableDialog
        update={gate.offered}
        running={gate.running}
        message={gate.message}
        onUpdate={() => void gate.startUpdate()}
        onDismiss={gate.dismiss}
      />
    </>
  );
}
