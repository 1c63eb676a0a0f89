import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function UsersPage() {
  return <RoutePlaceholder title="Users" />;
}
