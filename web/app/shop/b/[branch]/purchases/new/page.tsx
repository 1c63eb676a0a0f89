import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewPurchasePage() {
  return <RoutePlaceholder title="New purchase" />;
}
