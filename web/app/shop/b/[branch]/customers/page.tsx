import { CustomersListPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function CustomersListPageRoute() {
  return <CustomersListPage />;
}
