'use client';

import { useEffect } from 'react';
import { isRecoverableClientLoadError, shouldAutoReloadForChunkError } from './chunkReload';
import { errorMessageOr, type ErrorViewProps } from './PageErrorView';
import { ROOT_TEXTS } from './rootTexts';
import { ThemeInitScript } from './ThemeInitScript';

/**
 * The whole document when even the root failed. A failed script load reloads at once while the
 * session's reloads last, and otherwise says that the new version is still arriving.
 */
export function GlobalErrorView({ error, reset }: ErrorViewProps) {
  const loadFailure = isRecoverableClientLoadError(error);
  useEffect(() => {
    if (loadFailure && shouldAutoReloadForChunkError()) window.location.reload();
  }, [loadFailure]);

  const [title, body, action, onAction] = loadFailure
    ? [ROOT_TEXTS.appUpdateLoading, ROOT_TEXTS.bundleLate, ROOT_TEXTS.reload, () => window.location.reload()]
    : [ROOT_TEXTS.somethingWentWrong, errorMessageOr(error, ROOT_TEXTS.unexpectedError), ROOT_TEXTS.tryAgain, reset];

  return (
    <html lang="en" suppressHydrationWarning>
      {/* This page replaces the root layout, so it writes its own document head. */}
      {/* eslint-disable-next-line @next/next/no-head-element */}
      <head>
        <ThemeInitScript />
      </head>
      <body>
        <main role="alert" className="mx-auto flex min-h-screen max-w-md flex-col items-center justify-center gap-4 p-6 text-center">
          <h1 className="text-2xl font-semibold">{title}</h1>
          <p className="text-sm text-muted-foreground">{body}</p>
          <button
            type="button"
            onClick={onAction}
            className="inline-flex h-11 items-center justify-center rounded-md bg-primary px-4 text-sm font-medium text-primary-foreground hover:bg-primary/90"
          >
            {action}
          </button>
        </main>
      </body>
    </html>
  );
}
