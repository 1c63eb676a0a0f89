import { ShortPurchaseRoute } from '@/inventory';

export default function Page() {
  return <ShortPurchaseRoute to="purchases/orders" />;
}
