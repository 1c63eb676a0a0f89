import { HomeForwarder } from '@/organisation';

export default function HomePage() {
  return <HomeForwarder />;
}
