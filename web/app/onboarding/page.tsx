import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function OnboardingPage() {
  return <RoutePlaceholder title="Onboarding" />;
}
