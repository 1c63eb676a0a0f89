import type { ReactNode } from 'react';
import '@/foundation/ui/globals.css';

export const metadata = { title: 'Kalvendrix' };

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en">
      <body>{children}</body>
    </html>
  );
}
