import { BranchesSharingPage } from '@/organisation';

export default function BranchesSharingRoute() {
  return <BranchesSharingPage />;
}
