import { GiftCardIssuePage } from '@/customers';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function IssueGiftCardPage() {
  return <GiftCardIssuePage />;
}
