import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function SerialsWarrantyPage() {
  return <RoutePlaceholder title="Serials & warranty" />;
}
