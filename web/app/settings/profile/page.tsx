import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ProfilePage() {
  return <RoutePlaceholder title="Profile" />;
}
