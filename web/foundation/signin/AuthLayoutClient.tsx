'use client';

import type { ReactNode } from 'react';
import { useNativeShell } from '../root/useNativeShell';
import { AppearanceMenu } from '../ui/AppearanceMenu';
import { KalvendrixLogo } from '../ui/BrandImages';
import { BundledShellLink } from '../shell/BundledShellLink';
import { COMPANY_TAGLINE, PRODUCT_NAME, PRODUCT_TAGLINE } from '../ui/brand';

export const AUTH_BRAND_SENTENCE =
  `Sign in to ${PRODUCT_NAME} — ${PRODUCT_TAGLINE.toLowerCase()} Billing, inventory, expenses, and projects in one place.`;

function LogoLink({ className }: { className?: string }) {
  // Inside the app there is no public home page; the logo leads back to signing in.
  const href = useNativeShell() ? '/login' : '/';
  return (
    <BundledShellLink href={href} aria-label={PRODUCT_NAME} className={className}>
      <KalvendrixLogo className="h-12" />
    </BundledShellLink>
  );
}

/** The frame of the sign-in pages: the brand panel beside the form on wide screens, the logo above it on narrow ones. */
export function AuthLayoutClient({ children }: { children: ReactNode }) {
  return (
    <div className="relative grid min-h-screen lg:grid-cols-[minmax(0,5fr)_minmax(0,6fr)]">
      <div className="absolute right-3 top-3 z-10">
        <AppearanceMenu />
      </div>
      <aside className="sticky top-0 hidden h-screen flex-col justify-between self-start bg-gradient-to-br from-primary/90 via-primary to-primary/80 p-10 text-primary-foreground lg:flex">
        <LogoLink className="inline-flex w-fit rounded-md bg-white/95 p-3 shadow-sm" />
        <div className="max-w-md space-y-4">
          <p className="text-3xl font-semibold leading-tight">{COMPANY_TAGLINE}</p>
          <p className="text-base opacity-90">{AUTH_BRAND_SENTENCE}</p>
        </div>
        <span aria-hidden />
      </aside>
      <main className="flex flex-col items-center justify-center gap-6 px-4 py-10 sm:px-8">
        <LogoLink className="inline-flex rounded-md bg-white/95 p-3 shadow-sm lg:hidden" />
        <div className="w-full max-w-md">{children}</div>
      </main>
    </div>
  );
}
