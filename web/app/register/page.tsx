import { RegisterPageContent } from '@/foundation/signin';

export default function RegisterPage() {
  return <RegisterPageContent />;
}
