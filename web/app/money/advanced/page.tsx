import { Suspense } from 'react';
import { BooksRedirect } from '@/books';

export default function MoneyAdvancedRoute() {
  return (
    <Suspense>
      <BooksRedirect to="/books" keepQuery />
    </Suspense>
  );
}
