import { Suspense } from 'react';
import { ExpensesPage } from '@/inventory';

export function generateStaticParams() {
  return [{ branch: '_' }];
}

export default function ExpensesRoute() {
  return (
    <Suspense>
      <ExpensesPage />
    </Suspense>
  );
}
