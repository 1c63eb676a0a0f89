'use client';

/* eslint-disable @next/next/no-img-element -- the pages are exported as plain files; there is no image service */
import { useState } from 'react';
import { cn } from './cn';
import {
  COMPANY_LINE,
  DRAVELLE_LOGO_PATH,
  DRAVELLE_MARK_DARK_PATH,
  DRAVELLE_MARK_LIGHT_PATH,
  DRAVELLE_MARK_PATH,
  KALVENDRIX_LOGO_PATH,
  KALVENDRIX_MARK_DARK_PATH,
  KALVENDRIX_MARK_LIGHT_PATH,
  KALVENDRIX_MARK_PATH,
  PRODUCT_NAME,
  PRODUCT_TAGLINE,
} from './brand';
import { useDocumentTheme } from './useDocumentTheme';

export const PRODUCT_IMAGE_ALT = `${PRODUCT_NAME} — ${PRODUCT_TAGLINE}`;
export const COMPANY_IMAGE_ALT = COMPANY_LINE;

interface ImageProps {
  className?: string;
  size?: number;
}

export function KalvendrixLogo({ className }: { className?: string }) {
  return <img src={KALVENDRIX_LOGO_PATH} alt={PRODUCT_IMAGE_ALT} className={cn('h-10 w-auto', className)} />;
}

export function DravelleLogo({ className }: { className?: string }) {
  return <img src={DRAVELLE_LOGO_PATH} alt={COMPANY_IMAGE_ALT} className={cn('h-10 w-auto', className)} />;
}

/** A mark in the theme's variant, falling back to the plain image when that one does not load. */
function ThemedMark({ light, dark, plain, alt, className, size = 32 }: ImageProps & { light: string; dark: string; plain: string; alt: string }) {
  const theme = useDocumentTheme();
  const themed = theme === 'dark' ? dark : light;
  const [failed, setFailed] = useState<string | null>(null);
  const src = failed === themed ? plain : themed;
  return (
    <img
      src={src}
      alt={alt}
      width={size}
      height={size}
      className={cn('shrink-0 object-contain', className)}
      onError={() => {
        if (src === themed) setFailed(themed);
      }}
    />
  );
}

export function TessaronMark(props: ImageProps) {
  return (
    <ThemedMark
      {...props}
      light={KALVENDRIX_MARK_LIGHT_PATH}
      dark={KALVENDRIX_MARK_DARK_PATH}
      plain={KALVENDRIX_MARK_PATH}
      alt={PRODUCT_IMAGE_ALT}
    />
  );
}

export function DravelleMark(props: ImageProps) {
  return (
    <ThemedMark
      {...props}
      light={DRAVELLE_MARK_LIGHT_PATH}
      dark={DRAVELLE_MARK_DARK_PATH}
      plain={DRAVELLE_MARK_PATH}
      alt={COMPANY_IMAGE_ALT}
    />
  );
}
