import { ShopRootRedirect } from '@/counter/cashier';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ShopPage() {
  return <ShopRootRedirect />;
}
