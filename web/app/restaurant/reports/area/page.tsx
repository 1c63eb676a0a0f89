import { AreaSalesPage } from '@/industry';

export default function AreaSalesRoute() {
  return <AreaSalesPage />;
}
