import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ForgotPasswordPage() {
  return <RoutePlaceholder title="Forgot password" />;
}
