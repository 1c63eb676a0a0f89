import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export default function VendorsRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
