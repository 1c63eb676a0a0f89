import type { ReactNode } from 'react';
import { cn } from './cn';

export type SideWidth = 360 | 400 | 420;

// Whole class texts, so the style build finds each one.
const GRID: Record<'left' | 'right', Record<SideWidth, string>> = {
  left: {
    360: 'xl:grid-cols-[360px_minmax(0,1fr)]',
    400: 'xl:grid-cols-[400px_minmax(0,1fr)]',
    420: 'xl:grid-cols-[420px_minmax(0,1fr)]',
  },
  right: {
    360: 'xl:grid-cols-[minmax(0,1fr)_360px]',
    400: 'xl:grid-cols-[minmax(0,1fr)_400px]',
    420: 'xl:grid-cols-[minmax(0,1fr)_420px]',
  },
};

export interface TwoColumnProps {
  main: ReactNode;
  side: ReactNode;
  sidePosition?: 'left' | 'right';
  sideWidth?: SideWidth;
  className?: string;
}

/**
 * A main and a side column from extra-large widths; below that one column
 * with the main part first.
 */
export function TwoColumn({ main, side, sidePosition = 'left', sideWidth = 360, className }: TwoColumnProps) {
  return (
    <div className={cn('grid grid-cols-1 gap-6', GRID[sidePosition][sideWidth], className)}>
      <div className={cn('min-w-0', sidePosition === 'left' && 'xl:order-2')} data-column="main">
        {main}
      </div>
      <aside className={cn('min-w-0', sidePosition === 'left' && 'xl:order-1')} data-column="side">
        {side}
      </aside>
    </div>
  );
}
