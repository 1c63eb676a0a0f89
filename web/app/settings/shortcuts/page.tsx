import { ShortcutSettingsPage } from '@/organisation';

export default function ShortcutSettingsRoute() {
  return <ShortcutSettingsPage />;
}
