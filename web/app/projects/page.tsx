import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ProjectsPage() {
  return <RoutePlaceholder title="Projects" />;
}
