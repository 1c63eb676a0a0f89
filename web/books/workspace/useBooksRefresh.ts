'use client';

import { useCallback } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { queryKeys } from '@/foundation/api';
import { useBooksWorkspace } from './booksContext';

/** Re-reads every books query of the organisation (the status included). */
export function useBooksRefresh(): () => Promise<void> {
  const client = useQueryClient();
  const { orgId } = useBooksWorkspace();
  return useCallback(() => client.invalidateQueries({ queryKey: queryKeys.modules.books.all(orgId) }), [client, orgId]);
}
