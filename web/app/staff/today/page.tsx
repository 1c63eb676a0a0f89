import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function TodayPage() {
  return <RoutePlaceholder title="Today" />;
}
