import { TopCustomersPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function TopCustomersPageRoute() {
  return <TopCustomersPage />;
}
