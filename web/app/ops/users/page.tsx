import { OpsUsersPage } from '@/organisation';

export default function OpsUsersRoute() {
  return <OpsUsersPage />;
}
