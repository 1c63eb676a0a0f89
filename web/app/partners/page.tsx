import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export default function PartnersRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
