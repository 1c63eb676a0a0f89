import { ProjectsPage } from '@/industry';

export default function ProjectsRoute() {
  return <ProjectsPage />;
}
