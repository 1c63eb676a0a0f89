import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function IssueGiftCardPage() {
  return <RoutePlaceholder title="Issue gift card" />;
}
