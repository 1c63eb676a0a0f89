import type { ReactNode } from 'react';
import { SettingsFrame } from '@/organisation';

export default function SettingsLayout({ children }: { children: ReactNode }) {
  return <SettingsFrame>{children}</SettingsFrame>;
}
