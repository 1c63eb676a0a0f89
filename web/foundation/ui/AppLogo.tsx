'use client';

import { cn } from './cn';
import { COMPANY_NAME, COMPANY_TAGLINE, PRODUCT_NAME, PRODUCT_TAGLINE } from './brand';
import { DravelleMark, TessaronMark } from './BrandImages';
import { ShopNavLink } from './ShopNavLink';

export type AppLogoVariant = 'full' | 'shell' | 'compact' | 'mark';
export type AppLogoBrandMode = 'product' | 'company' | 'dual';

export interface AppLogoProps {
  /** Where the logo leads; an empty text makes it a plain picture. */
  href?: string;
  variant?: AppLogoVariant;
  brandMode?: AppLogoBrandMode;
  showCompany?: boolean;
  showCompanyTagline?: boolean;
  showProductTagline?: boolean;
  ariaLabel?: string;
  className?: string;
}

const MARK_SIZE: Record<AppLogoVariant, number> = { full: 56, shell: 32, compact: 24, mark: 32 };

export function AppLogo({
  href = '/dashboard',
  variant = 'shell',
  brandMode,
  showCompany = true,
  showCompanyTagline = false,
  showProductTagline = false,
  ariaLabel,
  className,
}: AppLogoProps) {
  const mode: AppLogoBrandMode = brandMode ?? (showProductTagline ? 'dual' : 'product');
  const Mark = mode === 'company' ? DravelleMark : TessaronMark;
  const mark = <Mark size={MARK_SIZE[variant]} />;
  const small = variant === 'compact';

  const names =
    variant === 'mark' ? null : (
      <span className={cn('flex min-w-0 flex-col leading-tight', variant === 'full' && 'items-center text-center')}>
        <span data-logo-line="" className={cn('truncate font-semibold', small ? 'text-sm' : variant === 'full' ? 'text-xl' : 'text-base')}>
          {mode === 'company' ? COMPANY_NAME : PRODUCT_NAME}
        </span>
        {mode === 'dual' ? <span data-logo-line="" className="truncate text-xs text-muted-foreground">{PRODUCT_TAGLINE}</span> : null}
        {mode !== 'company' && showCompany ? (
          <span data-logo-line="" className="truncate text-xs text-muted-foreground">by {COMPANY_NAME}</span>
        ) : null}
        {showCompanyTagline && (mode === 'company' || showCompany) ? (
          <span data-logo-line="" className="truncate text-xs text-muted-foreground">{COMPANY_TAGLINE}</span>
        ) : null}
      </span>
    );

  const body = (
    <span
      className={cn(
        'inline-flex min-w-0',
        variant === 'full' ? 'flex-col items-center gap-3 rounded-xl border bg-card p-6 shadow-sm' : 'items-center gap-2',
        className,
      )}
    >
      {mark}
      {names}
    </span>
  );

  const label = ariaLabel ?? (mode === 'company' ? COMPANY_NAME : PRODUCT_NAME);
  if (href === '') return <span aria-label={label}>{body}</span>;
  return (
    <ShopNavLink href={href} aria-label={label} className="inline-flex min-w-0 rounded-md focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring">
      {body}
    </ShopNavLink>
  );
}
