import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function PrivacyPolicyPage() {
  return <RoutePlaceholder title="Privacy Policy" />;
}
