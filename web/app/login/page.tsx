import { LoginPageContent } from '@/foundation/signin';

export default function LoginPage() {
  return <LoginPageContent />;
}
