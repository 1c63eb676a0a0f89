import { OpeningBalancesPage } from '@/books';

export default function OpeningBalancesRoute() {
  return <OpeningBalancesPage />;
}
