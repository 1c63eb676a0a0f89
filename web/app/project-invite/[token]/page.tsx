import { ProjectInvitePageContent } from '@/foundation/signin';

export function generateStaticParams() {
  return [{ token: '_' }];
}

export default function WorkOrderInvitationPage() {
  return <ProjectInvitePageContent />;
}
