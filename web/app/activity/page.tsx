import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export default function ActivityRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
