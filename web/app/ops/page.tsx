import { OpsOverviewPage } from '@/organisation';

export default function OpsOverviewRoute() {
  return <OpsOverviewPage />;
}
