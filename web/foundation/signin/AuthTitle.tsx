import type { ReactNode } from 'react';

/** The heading of a sign-in page's card: the page's own title. */
export function AuthTitle({ children }: { children: ReactNode }) {
  return <h1 className="text-2xl font-semibold leading-tight tracking-tight">{children}</h1>;
}
