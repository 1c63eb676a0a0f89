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

/** Where toasts still on screen wait while the window loads its next page. */
export const CARRIED_TOASTS_KEY = 'kx:carried-toasts';

interface CarriedToast {
  title: string;
  description?: string;
  variant?: ToastVariant;
  leftMs: number;
}

function sessionStore(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.sessionStorage;
  } catch {
    return null;
  }
}

/** The toasts the last page left on screen, taken (once) from the session. Only texts travel. */
function takeCarriedToasts(): CarriedToast[] {
  const store = sessionStore();
  const text = store?.getItem(CARRIED_TOASTS_KEY);
  if (!store || !text) return [];
  store.removeItem(CARRIED_TOASTS_KEY);
  try {
    const list: unknown = JSON.parse(text);
    return Array.isArray(list)
      ? list.filter((t): t is CarriedToast => typeof t === 'object' && t !== null && typeof t.title === 'string' && typeof t.leftMs === 'number' && t.leftMs > 0)
      : [];
  } catch {
    return [];
  }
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
  // What is on screen and since when, for the toasts carried to the next page.
  const live = useRef(new Map<string, { input: ToastInput; at: number }>());

  const dismiss = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
    live.current.delete(id);
    setToasts((list) => list.filter((t) => t.id !== id));
  }, []);

  const show = useCallback(
    (input: ToastInput, durationMs: number) => {
      const id = newToastId();
      setToasts((list) => [...list, { ...input, id }]);
      live.current.set(id, { input, at: Date.now() - (TOAST_DURATION_MS - durationMs) });
      timers.current.set(
        id,
        setTimeout(() => dismiss(id), durationMs),
      );
      return id;
    },
    [dismiss],
  );
  const toast = useCallback((input: ToastInput) => show(input, TOAST_DURATION_MS), [show]);

  // In the desktop shell a page change loads a new document, which would drop a toast shown just
  // before it ("Purchase posted", then the list): the texts on screen travel to the next page and
  // stay for the rest of their time.
  useEffect(() => {
    const arrived = takeCarriedToasts();
    let shown = false;
    const timer = setTimeout(() => {
      shown = true;
      for (const t of arrived) show({ title: t.title, description: t.description, variant: t.variant }, Math.min(t.leftMs, TOAST_DURATION_MS));
    }, 0);
    const leave = () => {
      const now = Date.now();
      const carried: CarriedToast[] = [...live.current.values()].flatMap(({ input, at }) => {
        const leftMs = TOAST_DURATION_MS - (now - at);
        if (typeof input.title !== 'string' || leftMs <= 0) return [];
        return [{ title: input.title, ...(typeof input.description === 'string' ? { description: input.description } : {}), ...(input.variant ? { variant: input.variant } : {}), leftMs }];
      });
      if (carried.length > 0) sessionStore()?.setItem(CARRIED_TOASTS_KEY, JSON.stringify(carried));
    };
    window.addEventListener('pagehide', leave);
    return () => {
      clearTimeout(timer);
      // Taken but not shown yet (the provider left at once): they wait for the next one.
      if (!shown && arrived.length > 0) sessionStore()?.setItem(CARRIED_TOASTS_KEY, JSON.stringify(arrived));
      window.removeEventListener('pagehide', leave);
    };
  }, [show]);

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
