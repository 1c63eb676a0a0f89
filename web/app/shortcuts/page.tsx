import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function KeyboardShortcutsPage() {
  return <RoutePlaceholder title="Keyboard shortcuts" />;
}
