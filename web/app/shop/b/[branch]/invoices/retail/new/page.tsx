import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function NewRetailBillPage() {
  return <RoutePlaceholder title="New retail bill" />;
}
