import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export default function PaymentsRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
