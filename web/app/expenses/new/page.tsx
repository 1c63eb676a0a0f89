import { Suspense } from 'react';
import { ExpenseFormPage } from '@/industry';

export default function NewExpenseRoute() {
  return (
    <Suspense>
      <ExpenseFormPage />
    </Suspense>
  );
}
