import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function ResetPasswordPage() {
  return <RoutePlaceholder title="Reset password" />;
}
