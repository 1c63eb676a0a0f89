import { DashboardPage } from '@/customers';

export default function DashboardRoute() {
  return <DashboardPage />;
}
