'use client';

/**
 * The product's public pages have no place inside the program: there the gate shows only a
 * loader, asks once whether a session exists and replaces the page with the dashboard or the
 * sign-in page. In a browser it shows the page itself and asks nothing.
 */
import { useEffect, useSyncExternalStore, type ReactNode } from 'react';
import { bundledShellLinkHref, isNativeShell, probeSession } from '@/foundation';
import { PageLoader } from '@/foundation/ui';

export const GATE_LOADER_LABEL = 'Opening sign in...';

export interface MarketingGatePorts {
  inShell(): boolean;
  probeSession(): Promise<boolean>;
  /** Replaces the document (no new history entry). */
  replace(href: string): void;
}

/**
 * The shell's navigation command adds a history entry, so the gate replaces the document with
 * the built-in page's address instead.
 */
export function replaceWithBuiltInPage(route: string): void {
  window.location.replace(bundledShellLinkHref(route));
}

export const DEFAULT_GATE_PORTS: MarketingGatePorts = {
  inShell: () => isNativeShell(),
  probeSession: () => probeSession(),
  replace: replaceWithBuiltInPage,
};

type Placement = 'unknown' | 'shell' | 'browser';

const noSubscription = () => () => undefined;

/**
 * Where the page runs, read synchronously on the client: the first client render already
 * knows, and the exported HTML (which cannot know) holds neither the page nor the loader.
 */
function usePlacement(ports: MarketingGatePorts): Placement {
  return useSyncExternalStore<Placement>(
    noSubscription,
    () => (ports.inShell() ? 'shell' : 'browser'),
    () => 'unknown',
  );
}

export function NativeMarketingGate({ children, ports = DEFAULT_GATE_PORTS }: { children: ReactNode; ports?: MarketingGatePorts }) {
  const placement = usePlacement(ports);

  useEffect(() => {
    if (placement !== 'shell') return;
    let left = false;
    void ports
      .probeSession()
      .catch(() => false)
      .then((valid) => {
        if (!left) ports.replace(valid ? '/dashboard' : '/login');
      });
    return () => {
      left = true;
    };
  }, [placement, ports]);

  if (placement === 'browser') return <>{children}</>;
  if (placement === 'unknown') return <div className="min-h-screen" aria-hidden />;
  return <PageLoader label={GATE_LOADER_LABEL} className="min-h-screen" />;
}
