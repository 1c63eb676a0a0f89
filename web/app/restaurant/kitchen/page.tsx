import { KitchenDisplayPage } from '@/industry';

export default function KitchenRoute() {
  return <KitchenDisplayPage />;
}
