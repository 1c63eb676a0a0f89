'use client';

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { cn } from './cn';

export type ToastVariant = 'destructive' | 'success';

export interface ToastInput {
  title: ReactNode;
  description?: ReactNode;
  variant?: ToastVariant;
}

export interface ToastItem extends ToastInput {
  id: string;
}

/** How long a toast stays on screen. */
export const TOAST_DURATION_MS = 4000;

interface ToastApi {
  toast: (input: ToastInput) => string;
  dismiss: (id: string) => void;
  toasts: readonly ToastItem[];
}

const ToastContext = createContext<ToastApi | null>(null);

function newToastId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `toast-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<ToastItem[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  const dismiss = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
    setToasts((list) => list.filter((t) => t.id !== id));
  }, []);

  const toast = useCallback(
    (input: ToastInput) => {
      const id = newToastId();
      setToasts((list) => [...list, { ...input, id }]);
      timers.current.set(
        id,
        setTimeout(() => dismiss(id), TOAST_DURATION_MS),
      );
      return id;
    },
    [dismiss],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const api = useMemo(() => ({ toast, dismiss, toasts }), [toast, dismiss, toasts]);
  return (
    <ToastContext.Provider value={api}>
      {children}
      <Toaster toasts={toasts} onDismiss={dismiss} />
    </ToastContext.Provider>
  );
}

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (api === null) throw new Error('useToast must be used within ToastProvider');
  return api;
}

const VARIANT_CLASS: Record<ToastVariant | 'default', string> = {
  default: 'border bg-background text-foreground',
  destructive: 'border-destructive bg-destructive text-destructive-foreground',
  success: 'border-success bg-success text-success-foreground',
};

/** Toasts at the bottom right, above the bottom bar on narrow screens. */
function Toaster({ toasts, onDismiss }: { toasts: readonly ToastItem[]; onDismiss: (id: string) => void }) {
  if (toasts.length === 0) return null;
  return (
    <ol className="pointer-events-none fixed bottom-20 right-0 z-[100] flex w-full flex-col gap-2 p-4 sm:max-w-sm md:bottom-0">
      {toasts.map((t) => (
        <li
          key={t.id}
          role={t.variant === 'destructive' ? 'alert' : 'status'}
          className={cn(
            'pointer-events-auto relative flex w-full items-start gap-3 rounded-md p-4 pr-10 shadow-lg animate-kx-fade-in',
            VARIANT_CLASS[t.variant ?? 'default'],
          )}
        >
          <div className="grid gap-1">
            <div className="text-sm font-semibold">{t.title}</div>
            {t.description ? <div className="text-sm opacity-90">{t.description}</div> : null}
          </div>
          <button
            type="button"
            className="absolute right-2 top-2 rounded-sm p-1 opacity-70 hover:opacity-100 focus:outline-none focus:ring-2 focus:ring-ring"
            onClick={() => onDismiss(t.id)}
          >
            <X className="h-4 w-4" aria-hidden />
            <span className="sr-only">Close</span>
          </button>
        </li>
      ))}
    </ol>
  );
}
