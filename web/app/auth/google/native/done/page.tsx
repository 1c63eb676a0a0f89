import { RoutePlaceholder } from '@/app/_shared/RoutePlaceholder';

export default function GoogleSignInPage() {
  return <RoutePlaceholder title="Google sign-in" />;
}
