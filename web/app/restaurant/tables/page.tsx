import { RestaurantFloorPage } from '@/industry';

export default function TablesRoute() {
  return <RestaurantFloorPage />;
}
