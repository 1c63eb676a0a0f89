import { MySalesPage } from '@/counter/mysales';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function MySalesRoute() {
  return <MySalesPage />;
}
