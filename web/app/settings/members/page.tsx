import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function TeamMembersPage() {
  return <RoutePlaceholder title="Team members" />;
}
