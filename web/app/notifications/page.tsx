import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function NotificationsPage() {
  return <RoutePlaceholder title="Notifications" />;
}
