import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function CreateYourAccountPage() {
  return <RoutePlaceholder title="Create your account" />;
}
