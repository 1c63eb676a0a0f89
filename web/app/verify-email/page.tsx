import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function VerifyEmailPage() {
  return <RoutePlaceholder title="Verify email" />;
}
