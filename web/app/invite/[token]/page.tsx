import { InvitationPageContent } from '@/foundation/signin';

export function generateStaticParams() {
  return [{ token: '_' }];
}

export default function InvitationPage() {
  return <InvitationPageContent />;
}
