import { Suspense } from 'react';
import { RedirectToProjects } from '@/industry';

export default function ExpensesRoute() {
  return (
    <Suspense>
      <RedirectToProjects />
    </Suspense>
  );
}
