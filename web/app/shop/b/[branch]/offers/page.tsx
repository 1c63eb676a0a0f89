import { OffersPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function OffersRoutePage() {
  return <OffersPage />;
}
