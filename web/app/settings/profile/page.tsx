import { ProfilePage } from '@/organisation';

export default function ProfileRoute() {
  return <ProfilePage />;
}
