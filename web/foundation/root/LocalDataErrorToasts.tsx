'use client';

import { useEffect } from 'react';
import { useToast } from '../ui/ToastProvider';
import type { RootPorts } from './rootPorts';
import { ROOT_TEXTS } from './rootTexts';

/** Every failure of the local shop data as a destructive toast with the store's message. */
export function LocalDataErrorToasts({ subscribe }: { subscribe?: RootPorts['subscribeLocalDataErrors'] }) {
  const { toast } = useToast();
  useEffect(() => {
    if (!subscribe) return;
    return subscribe((message) => toast({ title: ROOT_TEXTS.localDataErrorTitle, description: message, variant: 'destructive' }));
  }, [subscribe, toast]);
  return null;
}
