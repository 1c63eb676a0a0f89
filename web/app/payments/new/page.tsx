import { Suspense } from 'react';
import { RedirectPaymentToExpense } from '@/industry';

export default function NewPaymentRoute() {
  return (
    <Suspense>
      <RedirectPaymentToExpense />
    </Suspense>
  );
}
