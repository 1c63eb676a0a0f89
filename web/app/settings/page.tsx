'use client';

import { useRouter } from 'next/navigation';
import { useEffect } from 'react';
import { PageLoader } from '@/foundation';

/** "/settings" opens the profile. */
export default function SettingsIndexPage() {
  const router = useRouter();
  useEffect(() => router.replace('/settings/profile'), [router]);
  return <PageLoader />;
}
