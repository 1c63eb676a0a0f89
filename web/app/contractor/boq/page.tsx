import { BoqPage } from '@/industry';

export default function BoqRoute() {
  return <BoqPage />;
}
