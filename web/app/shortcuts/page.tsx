import { KeyboardShortcutsPage } from '@/foundation/shortcuts';

export default function ShortcutsPage() {
  return <KeyboardShortcutsPage />;
}
