import { CustomerProfilePage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function CustomerProfilePageRoute() {
  return <CustomerProfilePage />;
}
