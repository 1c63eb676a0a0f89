import type { ReactNode } from 'react';

/** The sentence a sign-in page shows once its request went through, announced to screen readers. */
export function AuthSuccessNote({ children }: { children: ReactNode }) {
  return (
    <p role="status" className="rounded-md border border-success/40 bg-success/10 px-3 py-2 text-sm text-success">
      {children}
    </p>
  );
}
