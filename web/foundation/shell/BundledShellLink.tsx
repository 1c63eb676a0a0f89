'use client';

import Link from 'next/link';
import type { ComponentProps, MouseEvent } from 'react';
import { navigateBundledShellRoute } from './navigation';

export type BundledShellLinkProps = Omit<ComponentProps<typeof Link>, 'href'> & { href: string };

/**
 * A link that, inside the desktop shell, has the shell open the route's built-in page; in a
 * browser it is an ordinary link.
 */
export function BundledShellLink({ href, onClick, ...rest }: BundledShellLinkProps) {
  function handleClick(event: MouseEvent<HTMLAnchorElement>) {
    onClick?.(event);
    if (event.defaultPrevented) return;
    if (navigateBundledShellRoute(href)) event.preventDefault();
  }
  return <Link href={href} onClick={handleClick} {...rest} />;
}
