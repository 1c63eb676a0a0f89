import { StorageSyncPage } from '@/local-first/storage';

export default function StorageSettingsPage() {
  return <StorageSyncPage />;
}
