import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function ReturnReceiptPage() {
  return <RoutePlaceholder title="Return receipt" identifiers={['id']} />;
}
