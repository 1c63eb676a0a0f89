import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function BranchesSharingPage() {
  return <RoutePlaceholder title="Branches & sharing" />;
}
