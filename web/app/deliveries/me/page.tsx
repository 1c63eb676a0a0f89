import { MyDeliveriesPage } from '@/industry';

export default function MyDeliveriesRoute() {
  return <MyDeliveriesPage />;
}
