import { ForgotPasswordContent } from '@/foundation/signin';

export default function ForgotPasswordPage() {
  return <ForgotPasswordContent />;
}
