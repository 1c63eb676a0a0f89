import { ReturnReceiptPage } from '@/counter';

export function generateStaticParams() {
  return [{ branch: '_', id: '_' }];
}

export default function ReturnReceiptRoute() {
  return <ReturnReceiptPage />;
}
