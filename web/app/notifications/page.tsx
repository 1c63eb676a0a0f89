import { NotificationsPage } from '@/organisation';

export default function NotificationsRoute() {
  return <NotificationsPage />;
}
