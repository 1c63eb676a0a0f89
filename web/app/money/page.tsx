import { Suspense } from 'react';
import { BooksRedirect } from '@/books';

export default function MoneyRoute() {
  return (
    <Suspense>
      <BooksRedirect to="/books" keepQuery />
    </Suspense>
  );
}
