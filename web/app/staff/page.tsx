import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function StaffPage() {
  return <RoutePlaceholder title="Staff" />;
}
