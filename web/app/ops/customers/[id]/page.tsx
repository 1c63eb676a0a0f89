import { OpsOrganizationPage } from '@/organisation';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function OpsOrganizationRoute() {
  return <OpsOrganizationPage />;
}
