import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export default function DocumentsRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
