'use client';

/**
 * The unsaved-changes guard. A form with changes registers itself; while one is registered,
 * closing or reloading the page asks the browser to confirm, and leaving by a link or a guarded
 * navigation is held until the user saves, discards or stays. A held departure is forgotten
 * after 30 s.
 */
import { useRouter } from 'next/navigation';
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useId,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { navigateBundledShellRoute } from '../shell/navigation';

/** How long a held departure waits for an answer. */
export const HELD_DEPARTURE_TIMEOUT_MS = 30_000;

export const DEFAULT_UNSAVED_MESSAGE = 'Save your settings or discard to undo edits on this page.';
export const HELD_UNSAVED_MESSAGE = 'Save or discard to continue.';

export interface UnsavedForm {
  isDirty: boolean;
  /** Saves the changes; answering false (or throwing) means they are not saved. */
  save(): unknown;
  discard(): void;
  message?: string;
}

export type HeldDeparture = { kind: 'href'; href: string } | { kind: 'run'; action: () => void };

export interface UnsavedChangesApi {
  dirty: boolean;
  message: string | null;
  held: HeldDeparture | null;
  saving: boolean;
  register(id: string, form: UnsavedForm | null): void;
  navigate(href: string): void;
  run(action: () => void): void;
  stay(): void;
  discard(): void;
  save(): Promise<boolean>;
}

const UnsavedContext = createContext<UnsavedChangesApi | null>(null);

/** Opens a route through the shell when it serves the pages, else through the page router. */
export function nativeClientNavigate(href: string): boolean {
  return navigateBundledShellRoute(href);
}

type Push = (href: string) => void;

function openHref(href: string, push: Push): void {
  if (!navigateBundledShellRoute(href)) push(href);
}

function linkDeparture(event: MouseEvent): string | null {
  if (event.defaultPrevented || event.button !== 0) return null;
  if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return null;
  const anchor = (event.target as Element | null)?.closest?.('a[href]') as HTMLAnchorElement | null;
  if (!anchor) return null;
  if (anchor.hasAttribute('download') || anchor.hasAttribute('data-unsaved-ignore')) return null;
  const target = anchor.getAttribute('target');
  if (target && target !== '_self') return null;
  const raw = anchor.getAttribute('href') ?? '';
  if (raw === '' || raw.startsWith('#') || /^(mailto|tel):/i.test(raw)) return null;
  let url: URL;
  try {
    url = new URL(anchor.href, window.location.href);
  } catch {
    return null;
  }
  if (url.origin !== window.location.origin) return null;
  const here = window.location;
  if (url.pathname === here.pathname && url.search === here.search) return null;
  return `${url.pathname}${url.search}${url.hash}`;
}

async function saveForm(form: UnsavedForm): Promise<boolean> {
  try {
    return (await form.save()) !== false;
  } catch {
    return false;
  }
}

export function UnsavedChangesProvider({ children }: { children: ReactNode }) {
  const router = useRouter();
  const [forms, setForms] = useState<ReadonlyMap<string, UnsavedForm>>(new Map());
  const [held, setHeld] = useState<HeldDeparture | null>(null);
  const [saving, setSaving] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const formsRef = useRef(forms);
  const pushRef = useRef<Push>((href) => router.push(href));
  useEffect(() => {
    formsRef.current = forms;
    pushRef.current = (href) => router.push(href);
  });

  const dirtyForms = useMemo(() => [...forms.values()].filter((form) => form.isDirty), [forms]);
  const dirty = dirtyForms.length > 0;

  const clearHeld = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    setHeld(null);
  }, []);

  const hold = useCallback(
    (departure: HeldDeparture) => {
      if (timer.current !== null) clearTimeout(timer.current);
      setHeld(departure);
      timer.current = setTimeout(() => {
        timer.current = null;
        setHeld(null);
      }, HELD_DEPARTURE_TIMEOUT_MS);
    },
    [],
  );

  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);

  const register = useCallback((id: string, form: UnsavedForm | null) => {
    setForms((current) => {
      if (!form && !current.has(id)) return current;
      const next = new Map(current);
      if (form) next.set(id, form);
      else next.delete(id);
      return next;
    });
  }, []);

  const isDirtyNow = () => [...formsRef.current.values()].some((form) => form.isDirty);

  const navigate = useCallback(
    (href: string) => {
      if (isDirtyNow()) hold({ kind: 'href', href });
      else openHref(href, pushRef.current);
    },
    [hold],
  );

  const run = useCallback(
    (action: () => void) => {
      if (isDirtyNow()) hold({ kind: 'run', action });
      else action();
    },
    [hold],
  );

  const proceed = useCallback(
    (departure: HeldDeparture | null) => {
      clearHeld();
      if (!departure) return;
      if (departure.kind === 'href') openHref(departure.href, pushRef.current);
      else departure.action();
    },
    [clearHeld],
  );

  const discard = useCallback(() => {
    const departure = held;
    for (const form of formsRef.current.values()) if (form.isDirty) form.discard();
    proceed(departure);
  }, [held, proceed]);

  const save = useCallback(async () => {
    const departure = held;
    setSaving(true);
    try {
      for (const form of [...formsRef.current.values()].filter((f) => f.isDirty)) {
        if (!(await saveForm(form))) return false;
      }
    } finally {
      setSaving(false);
    }
    proceed(departure);
    return true;
  }, [held, proceed]);

  // Leaving by reload or close asks the browser to confirm.
  useEffect(() => {
    if (!dirty) return;
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [dirty]);

  // A plain click on a link to another page of this origin is held back before the router sees it.
  useEffect(() => {
    if (!dirty) return;
    const onClick = (event: MouseEvent) => {
      const href = linkDeparture(event);
      if (href === null) return;
      event.preventDefault();
      event.stopPropagation();
      hold({ kind: 'href', href });
    };
    document.addEventListener('click', onClick, true);
    return () => document.removeEventListener('click', onClick, true);
  }, [dirty, hold]);

  const message = dirty ? (dirtyForms.find((form) => form.message)?.message ?? null) : null;
  const api = useMemo<UnsavedChangesApi>(
    () => ({ dirty, message, held, saving, register, navigate, run, stay: clearHeld, discard, save }),
    [dirty, message, held, saving, register, navigate, run, clearHeld, discard, save],
  );
  return <UnsavedContext.Provider value={api}>{children}</UnsavedContext.Provider>;
}

export function useUnsavedChanges(): UnsavedChangesApi | null {
  return useContext(UnsavedContext);
}

/** Registers a form while it has changes; the latest callbacks are always the ones used. */
export function useRegisterUnsavedForm(form: UnsavedForm): void {
  const api = useContext(UnsavedContext);
  const id = useId();
  const latest = useRef(form);
  useEffect(() => {
    latest.current = form;
  });
  const register = api?.register;
  const { isDirty, message } = form;
  useEffect(() => {
    if (!register) return;
    register(
      id,
      isDirty
        ? {
            isDirty: true,
            message,
            save: () => latest.current.save(),
            discard: () => latest.current.discard(),
          }
        : null,
    );
  }, [register, id, isDirty, message]);
  useEffect(() => () => register?.(id, null), [register, id]);
}

/** Opens a page unless unsaved changes hold it back. Outside the guard it opens at once. */
export function useGuardedNavigate(): (href: string) => void {
  const api = useContext(UnsavedContext);
  const router = useRouter();
  return useCallback(
    (href: string) => {
      if (api) api.navigate(href);
      else openHref(href, (h) => router.push(h));
    },
    [api, router],
  );
}

/** Runs an action unless unsaved changes hold it back. */
export function useGuardedRun(): (action: () => void) => void {
  const api = useContext(UnsavedContext);
  return useCallback((action: () => void) => (api ? api.run(action) : action()), [api]);
}

// The operator console's names for the same guard.
export const OpsUnsavedProvider = UnsavedChangesProvider;
export const useOpsGuardedNavigate = useGuardedNavigate;
export const useOpsUnsavedChanges = useRegisterUnsavedForm;
