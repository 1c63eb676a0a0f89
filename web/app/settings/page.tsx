import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function SettingsPage() {
  return <RoutePlaceholder title="Settings" />;
}
