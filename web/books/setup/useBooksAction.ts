'use client';

import { useMutation } from '@tanstack/react-query';
import { apiFetch } from '@/foundation/api';
import { errorText, useBooksFeedback } from '../workspace/BooksShared';
import { useBooksRefresh } from '../workspace/useBooksRefresh';

export interface BooksActionOptions<T> {
  method?: 'POST' | 'PUT' | 'PATCH';
  failure: string;
  /** The success text from the answer; none shows nothing. */
  success?: string | ((answer: T) => string);
  /** Creates send a fresh Idempotency-Key, so a retried request never records twice. */
  create?: boolean;
}

function newKey(): string {
  return typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `k-${Date.now()}-${Math.random()}`;
}

/** One books change: sent, its text shown in the workspace's feedback, every books query re-read. */
export function useBooksAction<T = unknown>(path: string, options: BooksActionOptions<T>) {
  const { succeed, fail } = useBooksFeedback();
  const refresh = useBooksRefresh();
  return useMutation({
    mutationFn: (body: unknown) =>
      apiFetch<T>(path, {
        method: options.method ?? 'POST',
        body: JSON.stringify(body),
        headers: options.create ? { 'Idempotency-Key': newKey() } : undefined,
      }),
    onSuccess: async (answer) => {
      const text = typeof options.success === 'function' ? options.success(answer) : options.success;
      if (text) succeed(text);
      await refresh();
    },
    onError: (error) => fail(errorText(error, options.failure)),
  });
}
