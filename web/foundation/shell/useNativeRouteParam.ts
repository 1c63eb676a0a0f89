'use client';

import { useParams } from 'next/navigation';
import { useSyncExternalStore } from 'react';
import { NATIVE_TOKEN_PARAM, nativeIdParamName } from './bundledPath';
import { resolveNativeRouteId, resolveNativeRouteToken } from './resolveNativeRouteId';

function useRouteSegment(name: string): string {
  const params = useParams<Record<string, string | string[]>>();
  const raw = params?.[name];
  return (Array.isArray(raw) ? raw[0] : raw) ?? '';
}

function subscribeToAddress(onChange: () => void): () => void {
  window.addEventListener('popstate', onChange);
  return () => window.removeEventListener('popstate', onChange);
}

/**
 * The real identifier of the route parameter `name`. `position` says which identifier of the
 * route it is when the route has more than one (a project's vendor is 1).
 *
 * The address is read after hydration: the exported page was rendered with the parameter as
 * it is ("_"), and the first render in the browser must match it.
 */
export function useNativeRouteParam(name = 'id', position = 0): string {
  const segment = useRouteSegment(name);
  return useSyncExternalStore(
    subscribeToAddress,
    () => resolveNativeRouteId(segment, new URLSearchParams(window.location.search).get(nativeIdParamName(position)), position),
    () => segment,
  );
}

/** The invitation token of the route parameter `name`, read back like an identifier. */
export function useNativeRouteToken(name = 'token'): string {
  const segment = useRouteSegment(name);
  return useSyncExternalStore(
    subscribeToAddress,
    () => resolveNativeRouteToken(segment, new URLSearchParams(window.location.search).get(NATIVE_TOKEN_PARAM)),
    () => segment,
  );
}
