import { UdhaarPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function UdhaarRoutePage() {
  return <UdhaarPage />;
}
