import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function DesignStagesPage() {
  return <RoutePlaceholder title="Design Stages" />;
}
