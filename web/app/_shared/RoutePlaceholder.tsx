'use client';

import { useNativeRouteParam, useNativeRouteToken } from '@/foundation';

function RouteIdentifier({ name, position }: { name: string; position: number }) {
  return <output data-route-param={name}>{useNativeRouteParam(name, position)}</output>;
}

function RouteToken({ name }: { name: string }) {
  return <output data-route-param={name}>{useNativeRouteToken(name)}</output>;
}

export interface RoutePlaceholderProps {
  title: string;
  /** The route's identifier parameters, in the order they appear in its path. */
  identifiers?: readonly string[];
  /** The route's invitation token parameter. */
  token?: string;
}

/** A page whose content is still to come: its name, and the identifiers it was opened with. */
export function RoutePlaceholder({ title, identifiers = [], token }: RoutePlaceholderProps) {
  return (
    <section className="p-4 md:p-6">
      <h1 className="text-xl font-semibold">{title}</h1>
      {identifiers.map((name, position) => (
        <RouteIdentifier key={name} name={name} position={position} />
      ))}
      {token ? <RouteToken name={token} /> : null}
    </section>
  );
}
