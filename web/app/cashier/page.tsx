import { CashierHomePage } from '@/counter/cashier';

export default function CashierModePage() {
  return <CashierHomePage />;
}
