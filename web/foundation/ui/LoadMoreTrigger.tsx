'use client';

import { useEffect, useRef } from 'react';
import { Button } from './Button';
import { cn } from './cn';

export interface LoadMoreTriggerProps {
  hasMore: boolean;
  isLoading: boolean;
  onLoadMore: () => void;
  label?: string;
  className?: string;
}

/** How close (in px) the end of a list may come to the view before the next page is asked for. */
export const LOAD_MORE_MARGIN_PX = 200;

/**
 * Loads the next page by itself when it comes near the view, and offers a
 * button for the same (and for pages where the observer is missing).
 */
export function LoadMoreTrigger({ hasMore, isLoading, onLoadMore, label = 'Load more', className }: LoadMoreTriggerProps) {
  const sentinel = useRef<HTMLDivElement>(null);
  const latest = useRef({ hasMore, isLoading, onLoadMore });
  useEffect(() => {
    latest.current = { hasMore, isLoading, onLoadMore };
  });

  useEffect(() => {
    const node = sentinel.current;
    if (!node || typeof IntersectionObserver === 'undefined' || !hasMore) return;
    const observer = new IntersectionObserver(
      (entries) => {
        const { hasMore: more, isLoading: loading, onLoadMore: load } = latest.current;
        if (entries.some((e) => e.isIntersecting) && more && !loading) load();
      },
      { rootMargin: `${LOAD_MORE_MARGIN_PX}px` },
    );
    observer.observe(node);
    return () => observer.disconnect();
  }, [hasMore]);

  if (!hasMore && !isLoading) return null;
  return (
    <div ref={sentinel} className={cn('flex justify-center py-4', className)}>
      <Button variant="outline" size="sm" disabled={isLoading || !hasMore} onClick={onLoadMore}>
        {isLoading ? 'Loading…' : label}
      </Button>
    </div>
  );
}
