import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ token: '_' }];
}

export default function WorkOrderInvitationPage() {
  return <RoutePlaceholder title="Work order invitation" token="token" />;
}
