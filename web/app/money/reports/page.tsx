import { Suspense } from 'react';
import { BooksRedirect } from '@/books';

export default function MoneyReportsRoute() {
  return (
    <Suspense>
      <BooksRedirect to="/books?area=accounts&section=reports" />
    </Suspense>
  );
}
