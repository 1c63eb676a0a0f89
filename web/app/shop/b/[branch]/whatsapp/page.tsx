import { WhatsAppLogPage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function WhatsAppRoute() {
  return <WhatsAppLogPage />;
}
