import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export default function ReportsRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
