import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function VendorRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
