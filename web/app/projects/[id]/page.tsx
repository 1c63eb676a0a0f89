import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function ProjectPage() {
  return <RoutePlaceholder title="Project" identifiers={['id']} />;
}
