import { Suspense } from 'react';
import { OpsOrganizationsPage } from '@/organisation';

export default function OpsOrganizationsRoute() {
  return (
    <Suspense>
      <OpsOrganizationsPage />
    </Suspense>
  );
}
