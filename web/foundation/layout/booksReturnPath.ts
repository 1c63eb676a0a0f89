'use client';

import { useEffect, useRef } from 'react';
import { readText, writeText } from '../session/webStorage';

export const BOOKS_RETURN_PATH_KEY = 'dravelle:books-return-path';

export function isBooksPath(path: string): boolean {
  return path === '/books' || path.startsWith('/books/');
}

/** Where "Back" leaves the books for: the page the user entered them from, else the dashboard. */
export function readBooksReturnPath(): string {
  const stored = readText('session', BOOKS_RETURN_PATH_KEY);
  return stored && stored.startsWith('/') && !stored.startsWith('//') && !isBooksPath(stored) ? stored : '/dashboard';
}

/**
 * Remembers the last page outside the books when the user enters them. Inside the shell every
 * page is a new document, so the page before is also taken from the referrer of this origin.
 */
export function useBooksReturnPath(pathname: string): void {
  const previous = useRef<string | null>(null);
  useEffect(() => {
    const before = previous.current ?? referrerPath();
    previous.current = pathname;
    if (isBooksPath(pathname) && before !== null && !isBooksPath(before)) writeText('session', BOOKS_RETURN_PATH_KEY, before);
  }, [pathname]);
}

function referrerPath(): string | null {
  try {
    if (!document.referrer) return null;
    const url = new URL(document.referrer);
    if (url.origin !== window.location.origin) return null;
    const path = url.pathname.length > 1 && url.pathname.endsWith('/') ? url.pathname.slice(0, -1) : url.pathname;
    return `${path}${url.search}`;
  } catch {
    return null;
  }
}
