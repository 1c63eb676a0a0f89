import { JoinPageContent } from '@/foundation/signin';

export default function JoinPage() {
  return <JoinPageContent />;
}
