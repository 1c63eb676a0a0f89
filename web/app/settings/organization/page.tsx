import { BusinessProfilePage } from '@/organisation';

export default function BusinessProfileRoute() {
  return <BusinessProfilePage />;
}
