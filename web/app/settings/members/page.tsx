import { TeamMembersPage } from '@/organisation';

export default function TeamMembersRoute() {
  return <TeamMembersPage />;
}
