'use client';

import { useEffect, useState } from 'react';
import { refusalText, sendPageRequest } from './pageRequest';
import { INVITE_TEXTS } from './signInTexts';

export type InvitationRead<T> = { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; invitation: T };

/**
 * Reads an invitation (of an organisation or a work order). A refusal reads as the cloud's
 * sentence ("Invalid invitation" without one), a network failure as "Could not load invitation".
 */
export function useInvitationRead<T>(path: string | null): InvitationRead<T> {
  const [loaded, setLoaded] = useState<{ path: string; read: InvitationRead<T> } | null>(null);
  useEffect(() => {
    if (!path) return;
    let live = true;
    sendPageRequest<T>(path)
      .then((answer) => {
        if (!live) return;
        setLoaded({
          path,
          read: answer.ok
            ? { state: 'ready', invitation: answer.data ?? ({} as T) }
            : { state: 'failed', message: refusalText(answer, INVITE_TEXTS.invalid) },
        });
      })
      .catch(() => {
        if (live) setLoaded({ path, read: { state: 'failed', message: INVITE_TEXTS.loadFailed } });
      });
    return () => {
      live = false;
    };
  }, [path]);
  // An answer for another token (the route changed) is not this page's.
  return path && loaded?.path === path ? loaded.read : { state: 'loading' };
}
