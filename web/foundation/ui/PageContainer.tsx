import type { ComponentProps } from 'react';
import { cn } from './cn';

export type PageWidth = 'narrow' | 'content' | 'wide' | 'full';

const WIDTHS: Record<PageWidth, string> = {
  narrow: 'max-w-2xl',
  content: 'max-w-5xl',
  wide: 'max-w-7xl min-[1920px]:max-w-[1600px]',
  full: 'max-w-none',
};

export interface PageContainerProps extends ComponentProps<'div'> {
  width?: PageWidth;
}

/** A centred page column: narrow 42rem, content 64rem, wide 80rem (1,600 px on very wide screens), full. */
export function PageContainer({ width = 'content', className, ...props }: PageContainerProps) {
  return <div className={cn('mx-auto w-full px-4 py-6 md:px-6', WIDTHS[width], className)} {...props} />;
}
