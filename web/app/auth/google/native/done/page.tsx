import { NativeGoogleDoneClient } from '@/foundation/signin';

export default function GoogleSignInDonePage() {
  return <NativeGoogleDoneClient />;
}
