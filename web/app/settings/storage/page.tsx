import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function StorageSyncPage() {
  return <RoutePlaceholder title="Storage & Sync" />;
}
