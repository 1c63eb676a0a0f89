import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function UdhaarAccountPage() {
  return <RoutePlaceholder title="Udhaar account" identifiers={['id']} />;
}
