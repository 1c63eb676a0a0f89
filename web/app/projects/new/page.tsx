import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function NewProjectPage() {
  return <RoutePlaceholder title="New project" />;
}
