import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function LabelPage() {
  return <RoutePlaceholder title="Label" identifiers={['id']} />;
}
