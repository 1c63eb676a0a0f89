import { ResetPasswordContent } from '@/foundation/signin';

export default function ResetPasswordPage() {
  return <ResetPasswordContent />;
}
