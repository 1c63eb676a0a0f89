import type { ReactNode } from 'react';
import { OpsFrame } from '@/organisation';

export default function OpsLayout({ children }: { children: ReactNode }) {
  return <OpsFrame>{children}</OpsFrame>;
}
