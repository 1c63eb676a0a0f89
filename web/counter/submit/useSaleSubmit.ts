'use client';

import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { newBillClientId } from './billClientId';
import { createSaleSaver, type SaleSaver, type SaleSaverDeps } from './saleSaver';

const defaultFetch = apiFetch;

export interface UseSaleSubmit {
  save: SaleSaver['save'];
  reset: () => void;
  /** True from the first check until the answer: pay buttons, shortcuts and the card machine wait. */
  busy: boolean;
  clientId: () => string;
  adopt: SaleSaver['adopt'];
}

/**
 * The save of the bill on the counter. The dependencies are read at the moment of each save,
 * so the page can pass fresh closures on every render.
 */
export function useSaleSubmit(deps: SaleSaverDeps): UseSaleSubmit {
  const [busy, setBusy] = useState(false);
  const depsRef = useRef(deps);
  const saverRef = useRef<SaleSaver | null>(null);
  useLayoutEffect(() => {
    depsRef.current = deps;
  });
  // Made on first use, from an event: the saver reads the latest dependencies at each save.
  const saver = useCallback((): SaleSaver => {
    saverRef.current ??= createSaleSaver({
      orgId: () => depsRef.current.orgId(),
      invoiceKind: () => depsRef.current.invoiceKind(),
      editId: () => depsRef.current.editId(),
      checks: () => depsRef.current.checks(),
      submission: () => depsRef.current.submission(),
      collectCard: async () => (depsRef.current.collectCard ? depsRef.current.collectCard() : null),
      confirm: (text) => depsRef.current.confirm(text),
      onAction: (action) => depsRef.current.onAction?.(action),
      onSaved: (bill) => depsRef.current.onSaved(bill),
      printKitchenTicket: (ticket) => depsRef.current.printKitchenTicket?.(ticket) ?? null,
      notify: (text, tone) => depsRef.current.notify(text, tone),
      onBusyChange: (value) => {
        setBusy(value);
        depsRef.current.onBusyChange?.(value);
      },
      fetch: (path, init) => (depsRef.current.fetch ? depsRef.current.fetch(path, init) : defaultFetch(path, init)),
      newId: () => (depsRef.current.newId ? depsRef.current.newId() : newBillClientId()),
    });
    return saverRef.current;
  }, []);
  const save = useCallback<SaleSaver['save']>((options) => saver().save(options), [saver]);
  const reset = useCallback(() => saver().reset(), [saver]);
  const clientId = useCallback(() => saver().clientId(), [saver]);
  const adopt = useCallback((restored: string) => saver().adopt(restored), [saver]);
  return { save, reset, busy, clientId, adopt };
}
