import { Suspense } from 'react';
import { ProjectPage } from '@/industry';

export function generateStaticParams() {
  return [{ id: '_' }];
}

export default function ProjectRoute() {
  return (
    <Suspense>
      <ProjectPage />
    </Suspense>
  );
}
