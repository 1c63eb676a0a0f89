import { MembersPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function MembersRoute() {
  return <MembersPage />;
}
