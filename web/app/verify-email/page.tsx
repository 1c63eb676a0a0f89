import { VerifyEmailContent } from '@/foundation/signin';

export default function VerifyEmailPage() {
  return <VerifyEmailContent />;
}
