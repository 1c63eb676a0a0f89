import type { ReactNode } from 'react';
import '@/foundation/ui/globals.css';
import { ThemeInitScript } from '@/foundation/root';
import { AppRoot } from './_shared/AppRoot';

export const metadata = { title: 'Kalvendrix' };

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    // The theme script sets the root's class and colour scheme before React sees the page.
    <html lang="en" suppressHydrationWarning>
      <head>
        <ThemeInitScript />
      </head>
      <body>
        <AppRoot>{children}</AppRoot>
      </body>
    </html>
  );
}
