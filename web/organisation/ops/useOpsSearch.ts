'use client';

import { useEffect, useState } from 'react';
import { apiFetch } from '@/foundation';
import { OPS_SEARCH_DELAY_MS, failureText } from './opsModel';

export interface OpsSearch<Item> {
  items: Item[];
  loading: boolean;
  error: string | null;
}

/** Reads `path(q)` once the text has rested for 300 ms; a newer text cancels the older read. */
export function useOpsSearch<Item>(q: string, path: (q: string) => string, fallback: string): OpsSearch<Item> {
  const [state, setState] = useState<OpsSearch<Item>>({ items: [], loading: true, error: null });
  useEffect(() => {
    const controller = new AbortController();
    const timer = setTimeout(() => {
      setState((s) => ({ ...s, loading: true }));
      apiFetch<{ items?: unknown }>(path(q), { signal: controller.signal })
        .then((answer) => {
          if (!controller.signal.aborted) setState({ items: Array.isArray(answer?.items) ? (answer.items as Item[]) : [], loading: false, error: null });
        })
        .catch((error: unknown) => {
          if (!controller.signal.aborted) setState({ items: [], loading: false, error: failureText(error, fallback) });
        });
    }, OPS_SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [q, path, fallback]);
  return state;
}
