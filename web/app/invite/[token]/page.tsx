import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ token: '_' }];
}

export default function InvitationPage() {
  return <RoutePlaceholder title="Invitation" token="token" />;
}
