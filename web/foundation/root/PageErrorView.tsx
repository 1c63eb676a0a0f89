'use client';

import { AlertTriangle } from 'lucide-react';
import { useEffect } from 'react';
import { Button } from '../ui/Button';
import { ROOT_TEXTS } from './rootTexts';

export interface ErrorViewProps {
  error: Error & { digest?: string };
  /** Renders the failed part again. */
  reset: () => void;
}

function messageOf(error: unknown, fallback: string): string {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return text.trim() === '' ? fallback : text;
}

/** A page that failed: its error and a way to render it again; the rest of the window stays. */
export function PageErrorView({ error, reset }: ErrorViewProps) {
  useEffect(() => {
    console.error(error);
  }, [error]);
  return (
    <div role="alert" className="mx-auto flex min-h-[50vh] max-w-md flex-col items-center justify-center gap-4 p-6 text-center">
      <AlertTriangle className="h-10 w-10 text-destructive" aria-hidden />
      <h2 className="text-xl font-semibold">{ROOT_TEXTS.somethingWentWrong}</h2>
      <p className="text-sm text-muted-foreground">{messageOf(error, ROOT_TEXTS.pageFailed)}</p>
      <Button onClick={reset}>{ROOT_TEXTS.tryAgain}</Button>
    </div>
  );
}

export { messageOf as errorMessageOr };
