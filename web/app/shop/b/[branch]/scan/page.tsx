import { ScanPage } from '@/counter/scanpage';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ScanRoute() {
  return <ScanPage />;
}
