import { OnboardingPage } from '@/organisation';

export default function OnboardingRoute() {
  return <OnboardingPage />;
}
